#pragma once
// Connections a well-behaved client never makes, for a server to cope with: TCP connections that
// say nothing, TLS connections that send what the test gives them byte for byte, and MQTT
// connections written by hand that never reconnect.
#include <openssl/ssl.h>

#include <optional>
#include <string>

namespace localcloudtest {

// A TCP connection to 127.0.0.1:port from `sourceAddress` (any 127.x address) that sends nothing.
class SilentConnection {
public:
    explicit SilentConnection(int port, const std::string& sourceAddress = "127.0.0.1");
    ~SilentConnection();
    SilentConnection(const SilentConnection&) = delete;
    SilentConnection& operator=(const SilentConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    // True while the server has neither closed it nor sent anything on it.
    bool untouched() const;
    int fd() const { return fd_; }

protected:
    int fd_ = -1;
};

// A TLS connection to 127.0.0.1:port from `sourceAddress` that trusts `caFile`, its handshake given
// up after 10 s without an answer. A write to it once the server has closed it fails instead of
// raising SIGPIPE.
class RawTlsConnection {
public:
    RawTlsConnection(int port, const std::string& caFile, const std::string& sourceAddress = "127.0.0.1");
    ~RawTlsConnection();
    RawTlsConnection(const RawTlsConnection&) = delete;
    RawTlsConnection& operator=(const RawTlsConnection&) = delete;

    bool established() const { return ssl_ != nullptr; }
    bool send(const std::string& bytes);
    // The server's reply: read until it is whole, the server closes the connection or `seconds` pass.
    std::string receive(double seconds);
    // Everything the server sends until it closes the connection or `seconds` pass.
    std::string receiveUntilClosed(double seconds);
    // Appends what the server has sent, without waiting; false once it has closed the connection.
    bool readAvailable(std::string& into);
    int fd() const { return fd_; }
    // True while the server has not closed the connection (nothing to read, no end of stream).
    bool open() const;

private:
    int fd_ = -1;
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
};

// One MQTT 3.1 connection to 127.0.0.1:port from `sourceAddress` (any 127.x address): a CONNECT with
// a clean session, the user name and password and an optional will (topic, empty payload, QoS 1),
// then PUBLISHes at QoS 0. It never reconnects, so the broker's view of it is the test's to see.
class RawMqttConnection {
public:
    RawMqttConnection(int port, const std::string& username, const std::string& password,
                      const std::optional<std::string>& willTopic = std::nullopt,
                      const std::string& sourceAddress = "127.0.0.1");
    ~RawMqttConnection();
    RawMqttConnection(const RawMqttConnection&) = delete;
    RawMqttConnection& operator=(const RawMqttConnection&) = delete;

    // The broker's CONNACK code (0 accepted), or -1 when none came within 5 s.
    int connackCode() const { return connack_; }
    bool publish(const std::string& topic);
    // Waits up to `seconds` for the broker to close the connection.
    bool closedByBroker(double seconds);

private:
    int fd_ = -1;
    int connack_ = -1;
};

}  // namespace localcloudtest
