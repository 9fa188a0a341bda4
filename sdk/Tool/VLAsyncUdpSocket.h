#pragma once
// A UDP socket whose events reach a delegate on a queue of the caller's choice: the twin of
// VLAsyncSocket for the provisioning broadcasts, their replies and the program's UDP tool. Bind
// (any local IPv4 address; port 0 picks a free one), allow broadcast, begin receiving, send
// datagrams with a tag. Sending on a socket not yet bound binds it to a free port first.
//
// Addresses cross as the bytes of a socket address (sockaddr_in or sockaddr_in6), as the system
// reports a datagram's sender; hostFromAddress() reads the host out of them.
//
// Threads: call it from any thread. Datagrams are sent in the order sendData() was called. The
// system socket is opened, used and closed only on the SDK's network thread, so close() from any
// thread is safe. close() sends the datagrams handed over before it, then closes; one handed over
// after it is not sent. After close() no event reaches the delegate. Delegates are held weakly.
//
// Tests replace what make() builds with a transport of their own (setFactory), so that nothing
// sent by the provisioning methods leaves the process.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Queue.h"

class VLAsyncUdpSocket;

class VLAsyncUdpSocketDelegate {
public:
    virtual ~VLAsyncUdpSocketDelegate() = default;
    virtual void udpSocketDidSendDataWithTag(const std::shared_ptr<VLAsyncUdpSocket>&, long /*tag*/) {}
    virtual void udpSocketDidNotSendDataWithTag(const std::shared_ptr<VLAsyncUdpSocket>&, long /*tag*/,
                                                const platform::Error& /*error*/) {}
    virtual void udpSocketDidReceiveData(const std::shared_ptr<VLAsyncUdpSocket>&, const std::vector<uint8_t>& /*data*/,
                                         const std::vector<uint8_t>& /*address*/) {}
};

class VLAsyncUdpSocket : public std::enable_shared_from_this<VLAsyncUdpSocket> {
public:
    using Factory = std::function<std::shared_ptr<VLAsyncUdpSocket>(std::weak_ptr<VLAsyncUdpSocketDelegate>,
                                                                    std::shared_ptr<platform::Queue>)>;

    // initWithDelegate:delegateQueue: ; no queue means the main queue.
    static std::shared_ptr<VLAsyncUdpSocket> make(std::weak_ptr<VLAsyncUdpSocketDelegate> delegate,
                                                  std::shared_ptr<platform::Queue> delegateQueue = nullptr);
    // What make() builds from now on; an empty factory restores the system's sockets.
    static void setFactory(Factory factory);

    virtual ~VLAsyncUdpSocket() = default;

    // False, with the reason in `error`, when the port is taken or the socket is bound or closed.
    virtual bool bindToPort(uint16_t port, platform::Error* error = nullptr) = 0;
    virtual bool enableBroadcast(bool enable, platform::Error* error = nullptr) = 0;
    // Every datagram that arrives from now on reaches the delegate.
    virtual bool beginReceiving(platform::Error* error = nullptr) = 0;
    // `timeout` is accepted for its callers and not used: a datagram is handed to the system at once.
    virtual void sendData(std::vector<uint8_t> data, const std::string& host, uint16_t port, double timeout,
                          long tag) = 0;
    virtual void close() = 0;
    virtual bool isClosed() const = 0;
    // 0 until bound.
    virtual uint16_t localPort() const = 0;

    // The host text of a socket address ("192.168.1.23", "::ffff:192.168.1.23"), empty when the
    // bytes are none; its port.
    static std::string hostFromAddress(const std::vector<uint8_t>& address);
    static uint16_t portFromAddress(const std::vector<uint8_t>& address);
    // The socket address of a numeric host and port (none for anything else).
    static std::vector<uint8_t> addressWithHost(const std::string& host, uint16_t port);

protected:
    VLAsyncUdpSocket() = default;
};

namespace VLAsyncUdpSocketError {
inline constexpr const char* Domain = "VLAsyncUdpSocketErrorDomain";
inline constexpr long long BadParam = 1;  // bound already, or closed
inline constexpr long long BadHost = 8;   // the host name did not resolve
}  // namespace VLAsyncUdpSocketError
