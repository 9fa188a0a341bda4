/*
 * Finds a socket of this process by its port pair, by scanning /proc/self/fd and asking each
 * descriptor for its local and peer address, then reads an option or TCP_INFO from it. The
 * listener backlog instead comes from a sock_diag netlink dump of listening IPv4 TCP sockets.
 * Because the search runs in the test's own process, it finds a server's accepted sockets as well
 * as the client's. Only IPv4 sockets match, and the first match ends the scan.
 */
#include "tests/support/SocketProbe.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace testsupport {

namespace {
int portOf(const sockaddr_in& address) { return ntohs(address.sin_port); }
int localPortOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
    return portOf(address);
}

// Calls `use` with this process's TCP socket bound to localPort and connected to peerPort, if any.
template <class Use>
void withSocket(int localPort, int peerPort, Use&& use) {
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr) return;
    while (dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        // "." and ".." leave end on a non-NUL character and are skipped, as is the descriptor that
        // reads the directory.
        if (*end != '\0' || fd == ::dirfd(fds)) continue;
        sockaddr_in local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        // A non-socket fails getsockname, and a listener or unconnected socket fails getpeername,
        // so only connected IPv4 sockets go on.
        if (::getsockname(int(fd), reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
            local.sin_family != AF_INET ||
            ::getpeername(int(fd), reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
            continue;
        }
        // Only ports are compared: with both ends in this process, the server's socket matches
        // (serverPort, clientPort) and the client's the reverse.
        if (portOf(local) != localPort || portOf(peer) != peerPort) continue;
        use(int(fd));
        break;
    }
    ::closedir(fds);
}

// An integer option of this process's TCP socket bound to localPort and connected to peerPort.
std::optional<int> acceptedSocketOption(int localPort, int peerPort, int level, int name) {
    std::optional<int> value;
    withSocket(localPort, peerPort, [&](int fd) {
        int option = 0;
        socklen_t optionLength = sizeof option;
        // value stays empty when no socket matched or getsockopt failed.
        if (::getsockopt(fd, level, name, &option, &optionLength) == 0) value = option;
    });
    return value;
}

}  // namespace

int connectToLoopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // A failed socket() also ends here, since connect on -1 fails and -1 is returned.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<bool> acceptedNoDelay(int serverPort, int clientFd, double seconds) {
    // The server may set the option a moment after it accepted the connection.
    std::optional<int> value;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Retries every 10 ms while the option is missing or zero, so an answer of false always takes
    // the full wait; with 5 seconds, an option set 30 ms after accept is seen on about the fourth
    // try.
    while (value.value_or(0) == 0 && std::chrono::steady_clock::now() < deadline) {
        // The client's local port is the server socket's peer port.
        value = acceptedSocketOption(serverPort, localPortOf(clientFd), IPPROTO_TCP, TCP_NODELAY);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Only the last attempt counts: none when that try found no socket.
    if (!value) return std::nullopt;
    return *value != 0;
}

std::optional<int> connectionState(int localPort, int peerPort) {
    std::optional<int> state;
    withSocket(localPort, peerPort, [&](int fd) {
        tcp_info info{};
        socklen_t length = sizeof info;
        // tcpi_state holds the kernel's state numbers, the same ones <netinet/tcp.h> names.
        if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0) state = info.tcpi_state;
    });
    return state;
}

std::optional<int> listenBacklog(int port) {
    // sock_diag reports a listener's backlog as its write queue.
    int sock = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (sock < 0) return std::nullopt;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    // The mask has one bit per TCP state, so the dump holds listeners only.
    message.request.idiag_states = 1u << 10;  // TCP_LISTEN
    std::optional<int> backlog;
    if (::send(sock, &message, sizeof message, 0) == ssize_t(sizeof message)) {
        // Aligned so that the header casts below are valid; a dump may take several recv calls,
        // each holding whole messages.
        alignas(nlmsghdr) char buffer[16384];
        bool done = false;
        while (!done) {
            ssize_t received = ::recv(sock, buffer, sizeof buffer, 0);
            // A failed or empty read ends the wait with whatever was found so far.
            if (received <= 0) break;
            int length = int(received);
            for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, length); h = NLMSG_NEXT(h, length)) {
                if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
                    done = true;
                    break;
                }
                auto* diag = static_cast<inet_diag_msg*>(NLMSG_DATA(h));
                // Only the local port is compared, not the address; a later match on the same port
                // replaces an earlier one.
                if (ntohs(diag->id.idiag_sport) == port) backlog = int(diag->idiag_wqueue);
            }
        }
    }
    ::close(sock);
    return backlog;
}

}  // namespace testsupport
