/*
 * Binds a listener to a free loopback port, reads the chosen port back, and runs a thread that
 * accepts connections and keeps every one open until destruction. The destructor writes the
 * eventfd to wake that thread's poll, joins it, then closes what it held.
 */
#include "tests/support/SilentPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testsupport {

SilentPeer::SilentPeer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port stays zero, so the kernel picks a free port, read back below.
    if (listener_ < 0 || stopFd_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 64) != 0) {
        throw std::runtime_error("silent peer cannot listen");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
        for (;;) {
            pollfd fds[2] = {{listener_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            // A stop wins over waiting connections, so the thread returns even with clients still
            // queued.
            if (fds[1].revents) return;
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // Kept open and never read or written: the client sees neither data nor end of stream.
            held_.push_back(fd);
            ++accepted_;
        }
    });
}

SilentPeer::~SilentPeer() {
    uint64_t one = 1;
    (void)!::write(stopFd_, &one, sizeof one);
    thread_.join();
    for (int fd : held_) ::close(fd);
    ::close(listener_);
    ::close(stopFd_);
}

}  // namespace testsupport
