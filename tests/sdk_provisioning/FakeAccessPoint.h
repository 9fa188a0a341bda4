#pragma once
// A device's access point for tests, on a free loopback port: on each connection it sends the
// identity it is given (as raw bytes, none for a silent device), keeps everything it receives, and
// answers each arrival with the reply it is given (none for a device that never says "OK").
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace provisioningtest {

class FakeAccessPoint {
public:
    FakeAccessPoint();
    ~FakeAccessPoint();
    FakeAccessPoint(const FakeAccessPoint&) = delete;
    FakeAccessPoint& operator=(const FakeAccessPoint&) = delete;

    int port() const { return port_; }
    void setIdentity(std::optional<std::string> bytes);
    void setReply(std::optional<std::string> bytes);

    size_t connections();
    // Everything received, over all connections, in arrival order.
    std::string received();
    // How many times `text` occurs in what was received.
    size_t countReceived(const std::string& text);
    bool waitFor(const std::function<bool()>& condition, double seconds = 5.0);

private:
    void run();

    int listenFd_ = -1, stopFd_ = -1, port_ = 0;
    std::thread thread_;
    // The test thread reads and sets what the listener's thread writes and uses.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::string> identity_, reply_;
    std::vector<int> clients_;
    size_t connections_ = 0;
    std::string received_;
};

}  // namespace provisioningtest
