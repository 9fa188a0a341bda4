#pragma once
// A TCP peer for tests on a free loopback port (a device's access point, a server that fails): on
// each connection it sends the greeting it is given (raw bytes; none for a silent peer), keeps
// everything it receives, answers each arrival with the reply it is given (none: no answer), as
// one write or as pieces written a pause apart (so that the other side reads them one by one),
// and, when told, closes the connection after answering.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class ScriptedTCPPeer {
public:
    ScriptedTCPPeer();
    ~ScriptedTCPPeer();
    ScriptedTCPPeer(const ScriptedTCPPeer&) = delete;
    ScriptedTCPPeer& operator=(const ScriptedTCPPeer&) = delete;

    int port() const { return port_; }
    void setIdentity(std::optional<std::string> bytes);
    void setReply(std::optional<std::string> bytes);
    // The reply as separate writes, `pause` apart.
    void setReplyInPieces(std::vector<std::string> pieces, std::chrono::milliseconds pause);
    void setCloseAfterReply(bool close);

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
    std::optional<std::string> identity_;
    std::vector<std::string> reply_;  // written one by one; none: no answer
    std::chrono::milliseconds replyPause_{0};
    bool closeAfterReply_ = false;
    std::vector<int> clients_;
    size_t connections_ = 0;
    std::string received_;
};

}  // namespace testsupport
