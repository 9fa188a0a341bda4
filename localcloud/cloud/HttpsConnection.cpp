#include "localcloud/cloud/HttpsConnection.h"

#include <cstring>
#include <utility>

#include "localcloud/cloud/HttpsListener.h"
#include "localcloud/cloud/RequestFraming.h"
#include "localcloud/cloud/WorkerPool.h"

namespace localcloud {

namespace {
constexpr std::size_t kReadSize = 8 * 1024;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
}  // namespace

HttpsConnection::HttpsConnection(asio::ip::tcp::socket socket, const HttpsShared& shared)
    : shared_(shared), plain_(std::move(socket)), deadline_(plain_.get_executor()) {
    std::error_code ignored;
    // An answer leaves as two TLS records; with Nagle's rule the second would wait for the
    // client's delayed acknowledgement, some 40 ms.
    plain_.set_option(asio::ip::tcp::no_delay(true), ignored);
    auto remote = plain_.remote_endpoint(ignored);
    auto local = plain_.local_endpoint(ignored);
    peer_ = {remote.address().to_string(), remote.port(), local.address().to_string(), local.port()};
}

asio::ip::tcp::socket& HttpsConnection::socket() { return tls_ ? tls_->next_layer() : plain_; }

void HttpsConnection::start() {
    // No TLS state is made for a connection that says nothing: it only waits, then goes.
    expireAfter(shared_.transport.readTimeout);
    plain_.async_wait(asio::ip::tcp::socket::wait_read, [self = shared_from_this()](std::error_code error) {
        if (error || self->closing_) return self->close();
        self->handshake();
    });
}

void HttpsConnection::expireAfter(int seconds) {
    deadline_.expires_after(std::chrono::seconds(seconds));
    deadline_.async_wait([self = shared_from_this()](std::error_code error) {
        // Cancelled when the next step set its own time, or when a worker took the request.
        if (!error) self->close();
    });
}

void HttpsConnection::handshake() {
    tls_ = std::make_unique<TlsStream>(std::move(plain_), shared_.tls);
    tls_->async_handshake(asio::ssl::stream_base::server, [self = shared_from_this()](std::error_code error) {
        if (error) return self->close();
        self->readRequest();
    });
}

void HttpsConnection::readRequest() {
    // Before a request begins the connection is idle; once it has begun, each read must come in time.
    expireAfter(received_.empty() ? shared_.transport.keepAliveTimeout : shared_.transport.readTimeout);
    std::size_t had = received_.size();
    received_.resize(had + kReadSize);
    tls_->async_read_some(asio::buffer(received_.data() + had, kReadSize),
                          [self = shared_from_this(), had](std::error_code error, std::size_t bytes) {
                              self->received_.resize(had + bytes);
                              if (error) return self->close();
                              self->frame();
                          });
}

void HttpsConnection::frame() {
    RequestFrame frame = frameRequest(received_, shared_.transport.maxBody);
    if (frame.state == RequestFrame::State::Partial) {
        if (frame.awaitsContinue && !continueSent_) return sendContinue();
        return readRequest();
    }
    std::string request = received_.substr(0, frame.length);
    // Answered here already, or not needed with the body all here: the library must not answer it.
    if (frame.expectLine && (frame.state == RequestFrame::State::Whole || continueSent_)) {
        request.erase(frame.expectLine->first, frame.expectLine->second);
    }
    received_.erase(0, frame.length);
    continueSent_ = false;
    bool last = frame.state == RequestFrame::State::Refused || served_ + 1 >= shared_.transport.keepAliveRequests;
    process(std::move(request), last);
}

void HttpsConnection::sendContinue() {
    continueSent_ = true;
    expireAfter(shared_.transport.writeTimeout);
    asio::async_write(*tls_, asio::buffer(kContinue.data(), kContinue.size()),
                      [self = shared_from_this()](std::error_code error, std::size_t) {
                          if (error) return self->close();
                          self->readRequest();
                      });
}

void HttpsConnection::process(std::string request, bool last) {
    // From here until the answer the time is the server's, not the client's.
    deadline_.cancel();
    ++served_;
    auto loop = deadline_.get_executor();
    shared_.workers.enqueue([self = shared_from_this(), loop, request = std::move(request), last]() mutable {
        auto answer = self->shared_.processor.answer(request, last, self->peer_);
        asio::post(loop, [self, answer = std::move(answer)]() mutable { self->respond(std::move(answer)); });
    });
}

void HttpsConnection::respond(RequestProcessor::Answer answer) {
    if (closing_) return;
    if (answer.bytes.empty()) return close();
    answer_ = std::move(answer.bytes);
    expireAfter(shared_.transport.writeTimeout);
    asio::async_write(*tls_, asio::buffer(answer_),
                      [self = shared_from_this(), last = answer.close](std::error_code error, std::size_t) {
                          std::string().swap(self->answer_);
                          if (error) return self->close();
                          if (last) return self->closeGently();
                          // A request sent before this answer may be here already.
                          if (!self->received_.empty()) return self->frame();
                          self->readRequest();
                      });
}

void HttpsConnection::closeGently() {
    // The client may still be sending (a body that was refused): it reads the answer before it
    // sees the connection end, as nothing it sent is left unread when the socket closes.
    closing_ = true;
    expireAfter(shared_.transport.readTimeout);
    tls_->async_shutdown([self = shared_from_this()](std::error_code) {
        std::error_code ignored;
        self->socket().shutdown(asio::socket_base::shutdown_send, ignored);
        self->drain();
    });
}

void HttpsConnection::drain() {
    received_.resize(kReadSize);
    socket().async_read_some(asio::buffer(received_), [self = shared_from_this()](std::error_code error, std::size_t) {
        if (error) return self->close();
        self->drain();
    });
}

void HttpsConnection::close() {
    closing_ = true;
    deadline_.cancel();
    std::error_code ignored;
    socket().close(ignored);
}

}  // namespace localcloud
