#pragma once
// A loopback TCP peer that accepts connections and then never says anything: the peer that holds a
// request until its time-out. It counts the connections it took.
#include <atomic>
#include <thread>
#include <vector>

namespace testsupport {

class SilentPeer {
public:
    SilentPeer();
    ~SilentPeer();
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;

    int port() const { return port_; }
    // Connections accepted so far.
    int connections() const { return accepted_; }

private:
    int listener_ = -1;
    int stopFd_ = -1;
    int port_ = 0;
    std::atomic<int> accepted_{0};
    std::vector<int> held_;  // accepting thread only, then the destructor
    std::thread thread_;
};

}  // namespace testsupport
