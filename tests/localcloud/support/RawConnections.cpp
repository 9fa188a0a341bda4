/*
 * Opens raw loopback connections for tests. SilentConnection only connects, then uses a
 * zero-timeout poll to see whether the server has sent anything or hung up. RawTlsConnection runs
 * a verified TLS handshake against a CA file and then makes the socket non-blocking, so that
 * receive can bound its wait with poll. Each object owns its descriptor, plus the context and
 * session for TLS, and frees them in its destructor. After a failed connect or handshake the
 * session stays null, and send, receive and open then report failure or nothing.
 */
#include "tests/localcloud/support/RawConnections.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

#include "tests/support/SocketProbe.h"

namespace localcloudtest {

namespace {
// Nothing to read and no end of stream.
bool quiet(int fd) {
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    // A timeout of 0 makes poll return at once, and a result of 0 means no event, so readable data
    // or a peer close both give false. The fd check comes first, so poll is never called on a
    // negative descriptor.
    return fd >= 0 && ::poll(&p, 1, 0) == 0;
}
}  // namespace

SilentConnection::SilentConnection(int port) : fd_(testsupport::connectToLoopback(port)) {}

SilentConnection::~SilentConnection() {
    if (fd_ >= 0) ::close(fd_);
}

bool SilentConnection::untouched() const { return quiet(fd_); }

RawTlsConnection::RawTlsConnection(int port, const std::string& caFile) {
    fd_ = testsupport::connectToLoopback(port);
    context_ = SSL_CTX_new(TLS_client_method());
    // Any failure here returns with ssl_ still null, so established() is false; the destructor
    // still frees whichever of context_ and fd_ were made.
    if (fd_ < 0 || context_ == nullptr || SSL_CTX_load_verify_locations(context_, caFile.c_str(), nullptr) != 1) return;
    SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
    SSL* ssl = SSL_new(context_);
    SSL_set_fd(ssl, fd_);
    SSL_set_tlsext_host_name(ssl, "127.0.0.1");
    SSL_set1_host(ssl, "127.0.0.1");
    if (SSL_connect(ssl) == 1) {
        ssl_ = ssl;
        // From here on reads never block: the server's session tickets may be all there is.
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    } else {
        // ssl_ never took this session, so it is freed here or not at all.
        SSL_free(ssl);
    }
}

RawTlsConnection::~RawTlsConnection() {
    if (ssl_ != nullptr) SSL_free(ssl_);
    if (context_ != nullptr) SSL_CTX_free(context_);
    if (fd_ >= 0) ::close(fd_);
}

bool RawTlsConnection::send(const std::string& bytes) {
    // Succeeds only when SSL_write takes the whole string in one call.
    return ssl_ != nullptr && SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) == int(bytes.size());
}

namespace {
// A whole HTTP response: its header and as much body as its Content-Length says.
bool isWholeResponse(const std::string& text) {
    auto end = text.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    auto field = text.find("Content-Length: ");
    if (field == std::string::npos || field > end) return true;
    // Needed size is the header end plus the 4 separator bytes plus Content-Length: a header
    // ending at 100 with Content-Length: 20 needs 124 bytes. A Content-Length found after the
    // blank line is body text and is ignored.
    return text.size() >= end + 4 + std::stoul(text.substr(field + 16));
}
}  // namespace

std::string RawTlsConnection::receive(double seconds) {
    std::string received;
    if (ssl_ == nullptr) return received;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Bytes already decrypted inside OpenSSL don't show on the socket, so poll only when none
        // are pending; otherwise poll could wait out the deadline with data ready.
        if (SSL_pending(ssl_) == 0) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            // A passed deadline, a poll timeout or a poll error all end the read with whatever has
            // arrived.
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        }
        char buffer[4096];
        int n = SSL_read(ssl_, buffer, sizeof buffer);
        if (n > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
            if (isWholeResponse(received)) break;
            continue;
        }
        int error = SSL_get_error(ssl_, n);
        // WANT_READ on the non-blocking socket means a record such as a session ticket was
        // consumed without application data, so loop and poll again; any other error, including
        // the server's close, ends the read.
        if (error != SSL_ERROR_WANT_READ) break;
    }
    return received;
}

bool RawTlsConnection::open() const {
    if (ssl_ == nullptr) return false;
    char byte;
    int n = SSL_peek(ssl_, &byte, 1);
    // SSL_peek leaves the byte unread; WANT_READ means nothing has come yet but the stream hasn't
    // ended, while a close or error reports the connection as no longer open.
    return n > 0 || SSL_get_error(ssl_, n) == SSL_ERROR_WANT_READ;
}

}  // namespace localcloudtest
