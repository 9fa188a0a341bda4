#include "tests/support/RawConnections.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

#include "tests/support/SigpipeHeldBack.h"
#include "tests/support/SocketProbe.h"

namespace localcloudtest {

namespace {
// Nothing to read and no end of stream.
bool quiet(int fd) {
    // A zero timeout makes poll return at once; 0 means no data, no half-close (POLLRDHUP), no
    // hang-up and no error. A negative fd short-circuits to false, so a failed connect never
    // counts as untouched.
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    return fd >= 0 && ::poll(&p, 1, 0) == 0;
}

int connectFrom(const std::string& source, int port) {
    // Binding with port 0 lets the kernel pick the local port while the server sees the chosen
    // 127.x address.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    // The chain stops at the first failing step, so an open socket is closed and -1 returned
    // whichever step failed.
    if (fd < 0 || ::inet_pton(AF_INET, source.c_str(), &local.sin_addr) != 1 ||
        ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

SilentConnection::SilentConnection(int port, const std::string& sourceAddress)
    : fd_(connectFrom(sourceAddress, port)) {}

SilentConnection::~SilentConnection() {
    if (fd_ >= 0) ::close(fd_);
}

bool SilentConnection::untouched() const { return quiet(fd_); }

// Each early return leaves ssl_ null, so established() is false; the destructor still frees
// whatever context and socket were made.
RawTlsConnection::RawTlsConnection(int port, const std::string& caFile, const std::string& sourceAddress) {
    fd_ = connectFrom(sourceAddress, port);
    context_ = SSL_CTX_new(TLS_client_method());
    if (fd_ < 0 || context_ == nullptr || SSL_CTX_load_verify_locations(context_, caFile.c_str(), nullptr) != 1) return;
    SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
    SSL* ssl = SSL_new(context_);
    SSL_set_fd(ssl, fd_);
    SSL_set_tlsext_host_name(ssl, "127.0.0.1");
    SSL_set1_host(ssl, "127.0.0.1");
    // A server that never answers the handshake does not hold the test for ever.
    timeval limit{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    testsupport::SigpipeHeldBack held;
    // On a failed handshake the session is freed here and ssl_ stays null.
    if (SSL_connect(ssl) == 1) {
        ssl_ = ssl;
        // From here on reads never block: the server's session tickets may be all there is.
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    } else {
        SSL_free(ssl);
    }
}

RawTlsConnection::~RawTlsConnection() {
    // The session goes before the context it was made from, then the socket.
    if (ssl_ != nullptr) SSL_free(ssl_);
    if (context_ != nullptr) SSL_CTX_free(context_);
    if (fd_ >= 0) ::close(fd_);
}

bool RawTlsConnection::send(const std::string& bytes) {
    if (ssl_ == nullptr) return false;
    testsupport::SigpipeHeldBack held;
    std::size_t sent = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sent < bytes.size()) {
        // Clears the thread's error queue so SSL_get_error judges only this write.
        ERR_clear_error();
        // After WANT_WRITE, sent is unchanged, so the retry passes the same pointer and length, as
        // OpenSSL requires.
        int n = SSL_write(ssl_, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
        if (n > 0) {
            sent += std::size_t(n);
            continue;
        }
        // The socket does not block once the handshake is done: wait for room, a while at most.
        pollfd p{fd_, POLLOUT, 0};
        // Any error other than WANT_WRITE, the 10 s deadline or a failed poll gives false; each
        // poll waits at most 100 ms, and a poll timeout just retries the write.
        if (SSL_get_error(ssl_, n) != SSL_ERROR_WANT_WRITE || std::chrono::steady_clock::now() > deadline ||
            ::poll(&p, 1, 100) < 0) {
            return false;
        }
    }
    return true;
}

namespace {
// A whole HTTP response: its header and as much body as its Content-Length says.
bool isWholeResponse(const std::string& text) {
    // Without a Content-Length before the blank line the header alone counts as whole. Example:
    // header ends at 40, Content-Length 12, whole once size >= 40 + 4 + 12 = 56. The field name is
    // matched case-sensitively.
    auto end = text.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    auto field = text.find("Content-Length: ");
    if (field == std::string::npos || field > end) return true;
    return text.size() >= end + 4 + std::stoul(text.substr(field + 16));
}
}  // namespace

std::string RawTlsConnection::receive(double seconds) {
    std::string received;
    if (ssl_ == nullptr) return received;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Bytes already decrypted inside OpenSSL do not make the socket readable, so poll is
        // skipped while SSL_pending reports some.
        if (SSL_pending(ssl_) == 0) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            // The remaining time is truncated to milliseconds; under 1 ms left counts as expired.
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        }
        char buffer[4096];
        ERR_clear_error();
        testsupport::SigpipeHeldBack held;
        int n = SSL_read(ssl_, buffer, sizeof buffer);
        if (n > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
            if (isWholeResponse(received)) break;
            continue;
        }
        int error = SSL_get_error(ssl_, n);
        // WANT_READ (for instance a record with no application data, such as a session ticket)
        // goes back to waiting; a close or any other error ends the read with what has arrived.
        if (error != SSL_ERROR_WANT_READ) break;
    }
    return received;
}

std::string RawTlsConnection::receiveUntilClosed(double seconds) {
    std::string received;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // readAvailable returns true only when it would block, so poll waits for more; its result is
    // ignored because the next readAvailable and the deadline check decide.
    while (readAvailable(received)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left.count() <= 0) break;
        ::poll(&p, 1, static_cast<int>(left.count()));
    }
    return received;
}

bool RawTlsConnection::readAvailable(std::string& into) {
    if (ssl_ == nullptr) return false;
    testsupport::SigpipeHeldBack held;
    for (;;) {
        char buffer[4096];
        ERR_clear_error();
        int n = SSL_read(ssl_, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // A clean close, a reset or any other error all give false.
        return SSL_get_error(ssl_, n) == SSL_ERROR_WANT_READ;
    }
}

bool RawTlsConnection::open() const {
    if (ssl_ == nullptr) return false;
    // SSL_get_error() reads the thread's error queue: another connection's failure must not count.
    ERR_clear_error();
    char byte;
    testsupport::SigpipeHeldBack held;
    // SSL_peek leaves the byte for a later read; WANT_READ means nothing has come yet but the
    // stream has not ended.
    int n = SSL_peek(ssl_, &byte, 1);
    return n > 0 || SSL_get_error(ssl_, n) == SSL_ERROR_WANT_READ;
}

namespace {

std::string mqttText(const std::string& text) {
    // A two-byte big-endian length prefix: "raw" becomes 00 03 'r' 'a' 'w'; only lengths up to
    // 65535 fit.
    return std::string{static_cast<char>(text.size() >> 8), static_cast<char>(text.size() & 0xFF)} + text;
}

// A fixed header: the packet type and the remaining length in MQTT's 7-bit groups.
std::string mqttPacket(std::uint8_t type, const std::string& body) {
    std::string packet(1, static_cast<char>(type));
    std::size_t length = body.size();
    // Example: a 200-byte body gives 200 % 128 = 72 with 0x80 set (0xC8), then 1 (0x01). The
    // do-while writes one 0x00 for an empty body.
    do {
        auto digit = static_cast<std::uint8_t>(length % 128);
        length /= 128;
        if (length > 0) digit |= 0x80;
        packet.push_back(static_cast<char>(digit));
    } while (length > 0);
    return packet + body;
}

bool sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE; partial
        // sends loop on the rest.
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return true;
}

}  // namespace

RawMqttConnection::RawMqttConnection(int port, const std::string& username, const std::string& password,
                                     const std::optional<std::string>& willTopic, const std::string& sourceAddress)
    : fd_(connectFrom(sourceAddress, port)) {
    if (fd_ < 0) return;
    // Clean session, user name and password; a will at QoS 1 when there is one.
    std::uint8_t flags = 0x02 | 0x80 | 0x40;
    if (willTopic) flags |= 0x04 | 0x08;
    // The client id is the user name's on this broker; MQTT 3.1 wants one all the same.
    std::string body = mqttText("MQIsdp") + std::string{3, static_cast<char>(flags), 0, 60} + mqttText("raw");
    // Payload order is client id, will topic, will message (empty here), user name, password.
    if (willTopic) body += mqttText(*willTopic) + mqttText("");
    body += mqttText(username) + mqttText(password);
    if (!sendAll(fd_, mqttPacket(0x10, body))) return;
    // CONNACK: 0x20, 2, reserved, code.
    std::string reply;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (reply.size() < 4) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
        char buffer[4];
        // Asks only for the bytes still missing, so nothing after the 4-byte CONNACK is consumed.
        ssize_t n = ::recv(fd_, buffer, 4 - reply.size(), 0);
        if (n <= 0) return;
        reply.append(buffer, std::size_t(n));
    }
    // Only a CONNACK with remaining length 2 sets the code; anything else leaves -1.
    if (reply[0] == 0x20 && reply[1] == 2) connack_ = static_cast<std::uint8_t>(reply[3]);
}

RawMqttConnection::~RawMqttConnection() {
    if (fd_ >= 0) ::close(fd_);
}

bool RawMqttConnection::publish(const std::string& topic) {
    // 0x30 is PUBLISH at QoS 0 without retain: the body is just the topic, no packet id and an
    // empty payload.
    return connack_ == 0 && sendAll(fd_, mqttPacket(0x30, mqttText(topic)));
}

bool RawMqttConnection::closedByBroker(double seconds) {
    // Never having connected counts as closed.
    if (fd_ < 0) return true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN | POLLRDHUP, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[256];
        // Whatever the broker still sends is dropped; the end of the stream is what counts.
        if (::recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
    }
}

}  // namespace localcloudtest
