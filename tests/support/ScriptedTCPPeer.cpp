/*
 * Runs a loopback TCP server on one thread that accepts any number of clients. It sends each
 * client the current greeting as soon as it connects, appends whatever any client sends to the one
 * shared received_ string, and answers each read with the current reply pieces. The test thread
 * sets the greeting, reply, pause and closing under mutex_ and reads the counts and the received
 * text. The listener's thread copies the settings under the lock and does all socket work outside
 * it; clients_ belongs to that thread alone.
 */
#include "tests/support/ScriptedTCPPeer.h"

#include "tests/support/TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testsupport {

namespace {

// Stops silently at the first failed or zero send; MSG_NOSIGNAL keeps a closed client from raising
// SIGPIPE.
void sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += size_t(n);
    }
}

}  // namespace

ScriptedTCPPeer::ScriptedTCPPeer() {
    listenFd_ = listenOnLoopback(port_, 16);
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { run(); });
}

ScriptedTCPPeer::~ScriptedTCPPeer() {
    // The eventfd write wakes the thread's poll; clients_ is closed only after the join, when that
    // thread no longer uses it.
    uint64_t one = 1;
    (void)!::write(stopFd_, &one, sizeof one);
    thread_.join();
    for (int fd : clients_) ::close(fd);
    ::close(listenFd_);
    ::close(stopFd_);
}

void ScriptedTCPPeer::setIdentity(std::optional<std::string> bytes) {
    std::lock_guard lock(mutex_);
    identity_ = std::move(bytes);
}

void ScriptedTCPPeer::setReply(std::optional<std::string> bytes) {
    std::lock_guard lock(mutex_);
    // Clearing first means that none leaves the list empty, so arrivals get no answer; replyPause_
    // is left as it was, but a single piece never pauses.
    reply_.clear();
    if (bytes) reply_.push_back(std::move(*bytes));
}

void ScriptedTCPPeer::setReplyInPieces(std::vector<std::string> pieces, std::chrono::milliseconds pause) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(pieces);
    replyPause_ = pause;
}

void ScriptedTCPPeer::setCloseAfterReply(bool close) {
    std::lock_guard lock(mutex_);
    closeAfterReply_ = close;
}

size_t ScriptedTCPPeer::connections() {
    std::lock_guard lock(mutex_);
    return connections_;
}

std::string ScriptedTCPPeer::received() {
    std::lock_guard lock(mutex_);
    return received_;
}

size_t ScriptedTCPPeer::countReceived(const std::string& text) {
    std::lock_guard lock(mutex_);
    return testsupport::occurrences(received_, text);
}

bool ScriptedTCPPeer::waitFor(const std::function<bool()>& condition, double seconds) {
    // Polls `condition` every 5 ms instead of waiting on changed_, so any condition works; it is
    // checked once more after the deadline, so a state reached right at the end still counts.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

void ScriptedTCPPeer::run() {
    for (;;) {
        // The poll set is rebuilt every round from clients_, which only this thread changes.
        std::vector<pollfd> fds = {{stopFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (int fd : clients_) fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 100) < 0) continue;
        if (fds[0].revents) return;
        std::vector<int> accepted;
        if (fds[1].revents & POLLIN) {
            int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                std::optional<std::string> identity;
                {
                    std::lock_guard lock(mutex_);
                    ++connections_;
                    identity = identity_;
                }
                accepted.push_back(client);
                // The greeting goes out before any of the client's bytes are read, from a copy
                // taken under the lock.
                if (identity) sendAll(client, *identity);
                changed_.notify_all();
            }
        }
        std::vector<int> open;
        for (size_t i = 2; i < fds.size(); ++i) {
            int fd = fds[i].fd;
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                open.push_back(fd);
                continue;
            }
            char buffer[1024];
            // Each recv of up to 1024 bytes counts as one arrival: a request split over two reads
            // gets two replies, and two requests in one read get one.
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            // The client's close or an error drops it from the list.
            if (n <= 0) {
                ::close(fd);
                continue;
            }
            std::vector<std::string> reply;
            std::chrono::milliseconds pause;
            bool close;
            {
                std::lock_guard lock(mutex_);
                received_.append(buffer, size_t(n));
                reply = reply_;
                pause = replyPause_;
                close = closeAfterReply_;
            }
            for (size_t piece = 0; piece < reply.size(); ++piece) {
                // The pause is a sleep on the listener's thread, so other clients and new
                // connections wait meanwhile; with pieces "A" and "B" 50 ms apart, each arrival
                // writes "A", sleeps 50 ms, then writes "B".
                if (piece > 0) std::this_thread::sleep_for(pause);
                sendAll(fd, reply[piece]);
            }
            if (close) {
                ::close(fd);
            } else {
                open.push_back(fd);
            }
        }
        // New clients join the set after the reads, so they are polled from the next round.
        open.insert(open.end(), accepted.begin(), accepted.end());
        clients_ = std::move(open);
    }
}

}  // namespace testsupport
