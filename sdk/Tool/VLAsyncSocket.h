#pragma once
// A TCP client socket whose events reach a delegate on a queue of the caller's choice (the way the
// provisioning exchanges and the LAN link talk to a device). Reads and writes are queued and done
// in order; a read delivers whatever bytes have arrived. One connection at a time: connect, use,
// disconnect, connect again.
//
// Threads: the network work runs on one thread the SDK keeps for all sockets. Call the socket from
// its delegate queue: then no event of a connection reaches the delegate after that connection was
// replaced (disconnect, or a new connect after one) or the socket was destroyed. Delegates and the
// socket's owner are held weakly.
//
// Errors: domain "VLAsyncSocketErrorDomain" (codes below) or "NSPOSIXErrorDomain" with the system's
// error number (connection refused, reset, unreachable).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Queue.h"

class VLAsyncSocket;

namespace VLAsyncSocketError {
inline constexpr const char* Domain = "VLAsyncSocketErrorDomain";
inline constexpr long long BadParam = 1;        // connecting while connected or connecting
inline constexpr long long ConnectTimeout = 3;  // the connection did not open in time
inline constexpr long long ReadTimeout = 4;
inline constexpr long long WriteTimeout = 5;
inline constexpr long long Closed = 7;   // the peer closed the connection
inline constexpr long long BadHost = 8;  // the host name did not resolve
}  // namespace VLAsyncSocketError

class VLAsyncSocketDelegate {
public:
    virtual ~VLAsyncSocketDelegate() = default;
    virtual void socketDidConnectToHost(const std::shared_ptr<VLAsyncSocket>&, const std::string& /*host*/,
                                        uint16_t /*port*/) {}
    virtual void socketDidReadData(const std::shared_ptr<VLAsyncSocket>&, const std::vector<uint8_t>& /*data*/,
                                   long /*tag*/) {}
    virtual void socketDidWriteDataWithTag(const std::shared_ptr<VLAsyncSocket>&, long /*tag*/) {}
    // A connection (or attempt) ended: none for a disconnect the program asked for.
    virtual void socketDidDisconnect(const std::shared_ptr<VLAsyncSocket>&,
                                     const std::optional<platform::Error>& /*error*/) {}
};

class VLAsyncSocket : public std::enable_shared_from_this<VLAsyncSocket> {
public:
    // initWithDelegate:delegateQueue: ; no queue means the main queue.
    static std::shared_ptr<VLAsyncSocket> make(std::weak_ptr<VLAsyncSocketDelegate> delegate,
                                               std::shared_ptr<platform::Queue> delegateQueue = nullptr);
    ~VLAsyncSocket();
    VLAsyncSocket(const VLAsyncSocket&) = delete;
    VLAsyncSocket& operator=(const VLAsyncSocket&) = delete;

    void setDelegate(std::weak_ptr<VLAsyncSocketDelegate> delegate);

    // Starts connecting (a timeout of 0 or less waits as long as the system does). False, with the
    // reason in `error`, when a connection is open or opening already.
    bool connectToHost(const std::string& host, uint16_t port, double timeout = -1, platform::Error* error = nullptr);
    bool isConnected() const;
    // Neither connected nor connecting.
    bool isDisconnected() const;
    // Queued while connecting; dropped while disconnected. Timeouts of 0 or less: none; a timeout
    // that passes ends the connection with the matching error.
    void writeData(std::vector<uint8_t> data, double timeout, long tag);
    void readDataWithTimeout(double timeout, long tag);
    // Ends the connection (or attempt) and drops what is queued; the delegate hears of it.
    void disconnect();

    struct Impl;
    explicit VLAsyncSocket(std::shared_ptr<Impl> impl);

private:
    std::shared_ptr<Impl> impl_;
};
