#pragma once
// TLS clients of a local server that send their requests a piece at a time, each at its own pace,
// from one thread of their own: clients that hold a server up by being slow. A client stops sending
// when its text is all sent, when the server closes it, or when the trickle stops; what the server
// answers is kept.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RawConnections.h"

namespace localcloudtest {

class TricklingClients {
public:
    TricklingClients(int port, std::string caFile);
    ~TricklingClients();  // stops the trickle
    TricklingClients(const TricklingClients&) = delete;
    TricklingClients& operator=(const TricklingClients&) = delete;

    // A client connected and handshaken now, to send the first `atOnce` bytes of `text` when the
    // trickle starts (at once when it has started) and the rest `piece` bytes every `interval`; its
    // index. False from established() when it could not connect.
    std::size_t add(std::string text, std::chrono::milliseconds interval, std::size_t piece = 1, std::size_t atOnce = 0,
                    const std::string& sourceAddress = "127.0.0.1");
    // Clients the server closes start over on a new connection, as one that wants to hold the
    // server would (before start()).
    void reopenClosed() { reopen_ = true; }
    void start();
    void stop();

    bool established(std::size_t client) const;
    // Whether the server has closed the client's connection; how much of its text it sent; what the
    // server sent it.
    bool closed(std::size_t client) const;
    std::size_t sent(std::size_t client) const;
    std::string received(std::size_t client) const;
    std::size_t closedCount() const;
    std::size_t reopened() const;

private:
    struct Client {
        std::unique_ptr<RawTlsConnection> connection;
        std::string text;
        std::chrono::milliseconds interval{0};
        std::size_t piece = 1;
        std::size_t atOnce = 0;
        std::string sourceAddress;
        std::chrono::steady_clock::time_point next;
        std::size_t sent = 0;
        bool closed = false;
        std::string received;
    };
    void run();
    void startOver(Client& client, std::chrono::steady_clock::time_point now);

    const int port_;
    const std::string caFile_;
    mutable std::mutex mutex_;  // guards clients_' progress: the trickle's thread writes, the test reads
    std::vector<Client> clients_;
    std::size_t reopened_ = 0;
    bool reopen_ = false;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace localcloudtest
