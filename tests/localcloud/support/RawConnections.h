#pragma once
// Connections a well-behaved client never makes, for a server to cope with: TCP connections that
// say nothing, and TLS connections that send what the test gives them byte for byte.
#include <openssl/ssl.h>

#include <string>

namespace localcloudtest {

// A TCP connection to 127.0.0.1:port that sends nothing.
class SilentConnection {
public:
    explicit SilentConnection(int port);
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

// A TLS connection to 127.0.0.1:port that trusts `caFile`.
class RawTlsConnection {
public:
    RawTlsConnection(int port, const std::string& caFile);
    ~RawTlsConnection();
    RawTlsConnection(const RawTlsConnection&) = delete;
    RawTlsConnection& operator=(const RawTlsConnection&) = delete;

    bool established() const { return ssl_ != nullptr; }
    bool send(const std::string& bytes);
    // The server's reply: read until it is whole, the server closes the connection or `seconds` pass.
    std::string receive(double seconds);
    // True while the server has not closed the connection (nothing to read, no end of stream).
    bool open() const;

private:
    int fd_ = -1;
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
};

}  // namespace localcloudtest
