#pragma once
// A recording transport for the SDK's UDP sockets: while it lives, every socket the SDK makes is
// one of its own. Sends are recorded with the process clock's time and go nowhere; a test hands
// datagrams to the sockets as if a device had sent them.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sdk/Tool/VLAsyncUdpSocket.h"

namespace provisioningtest {

struct SentDatagram {
    int socket;  // which socket sent it, numbered in the order they were made
    std::string host;
    uint16_t port;
    std::vector<uint8_t> data;
    double time;  // Clock::now() when it was sent
    uint16_t fromPort;
};

class RecordingNetwork {
public:
    RecordingNetwork();
    ~RecordingNetwork();
    RecordingNetwork(const RecordingNetwork&) = delete;
    RecordingNetwork& operator=(const RecordingNetwork&) = delete;

    std::vector<SentDatagram> sent() const;
    std::vector<SentDatagram> sentTo(uint16_t port) const;
    size_t countTo(uint16_t port) const;
    // The lengths of what went to `port`, in order.
    std::vector<size_t> lengthsTo(uint16_t port) const;
    // Sockets made so far, and those still open.
    int socketsMade() const;
    int socketsOpen() const;

    // As if `fromHost` sent `data`: to the open socket bound to `port` (false when there is none).
    bool deliverToPort(uint16_t port, const std::vector<uint8_t>& data, const std::string& fromHost,
                       uint16_t fromPort = 4000);
    // To the socket that last sent to `sentToPort` (a device answering a broadcast).
    bool answerLastSender(uint16_t sentToPort, const std::vector<uint8_t>& data, const std::string& fromHost);
    // Waits (real time) until the condition holds.
    bool waitFor(const std::function<bool()>& condition, double seconds = 5.0) const;

private:
    class Socket;
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace provisioningtest
