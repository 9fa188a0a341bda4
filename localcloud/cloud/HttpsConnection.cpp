#include "localcloud/cloud/HttpsConnection.h"

#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "localcloud/cloud/HttpsListener.h"
#include "localcloud/cloud/WorkerPool.h"

namespace localcloud {

namespace {
constexpr std::size_t kReadSize = 16 * 1024;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
// How long a worker waits for a client that is about to send (its next request, its next
// handshake flight) before it hands the connection back to the loop.
constexpr int kLingerMilliseconds = 5;
}  // namespace

HttpsConnection::HttpsConnection(asio::ip::tcp::socket socket, const HttpsShared& shared)
    : shared_(shared),
      socket_(std::move(socket)),
      deadline_(socket_.get_executor()),
      framing_(shared.transport.maxBody) {
    std::error_code ignored;
    // An answer leaves as two TLS records; with Nagle's rule the second would wait for the
    // client's delayed acknowledgement, some 40 ms.
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    // TLS reads and writes on it never block a worker: they say what they would wait for.
    socket_.non_blocking(true, ignored);
    auto remote = socket_.remote_endpoint(ignored);
    auto local = socket_.local_endpoint(ignored);
    peer_ = {remote.address().to_string(), remote.port(), local.address().to_string(), local.port()};
}

HttpsConnection::~HttpsConnection() {
    if (ssl_ != nullptr) SSL_free(ssl_);
    closeSocket();
}

bool HttpsConnection::admit() {
    // Shutting the socket down wakes whoever waits on it, and the connection then closes itself.
    int fd = socket_.native_handle();
    id_ = shared_.connections.admit(peer_.remoteAddress, started_, [fd] { ::shutdown(fd, SHUT_RDWR); });
    return id_.has_value();
}

void HttpsConnection::start() {
    // A connection that says nothing gets no TLS state: it only waits, then goes.
    waitOnLoop(Next::Read, deadlineFor(Next::Read));
}

void HttpsConnection::waitOnLoop(Next next, Clock::time_point deadline) {
    if (next == Next::Close || !shared_.connections.waiting(*id_, waitingSince(), served_ > 0)) return close();
    auto self = shared_from_this();
    unsigned long turn = turn_;
    deadline_.expires_at(deadline);
    deadline_.async_wait([self, turn](std::error_code error) {
        if (!error && turn == self->turn_) self->close();
    });
    socket_.async_wait(next == Next::Write ? asio::socket_base::wait_write : asio::socket_base::wait_read,
                       [self, turn, next, deadline](std::error_code error) {
                           if (turn != self->turn_) return;
                           if (error) return self->close();
                           if (next == Next::Drain) return self->drain(deadline);
                           self->handOver();
                       });
}

void HttpsConnection::handOver() {
    // Whatever the loop set up before now (a time-out that already fired) belongs to a past turn.
    ++turn_;
    deadline_.cancel();
    // Closed meanwhile to make room for a new connection.
    if (!shared_.connections.serving(*id_)) return close();
    auto loop = socket_.get_executor();
    shared_.workers.enqueue([self = shared_from_this(), loop] {
        Clock::time_point deadline;
        Next next = self->run(deadline);
        asio::post(loop, [self, next, deadline] { self->waitOnLoop(next, deadline); });
    });
}

void HttpsConnection::drain(Clock::time_point deadline) {
    // What a client still sends after the last answer is read and dropped: a socket closed with
    // unread data resets the connection, and the client might lose the answer.
    char buffer[4096];
    for (;;) {
        std::error_code error;
        socket_.read_some(asio::buffer(buffer), error);
        if (error == asio::error::would_block) return waitOnLoop(Next::Drain, deadline);
        if (error) return close();
    }
}

void HttpsConnection::close() {
    deadline_.cancel();
    closeSocket();
}

void HttpsConnection::closeSocket() {
    auto closeNow = [this] {
        std::error_code ignored;
        socket_.close(ignored);
    };
    // Out of the table as the descriptor goes: see ConnectionTable.
    if (id_) {
        shared_.connections.remove(*id_, closeNow);
    } else {
        closeNow();
    }
}

HttpsConnection::Next HttpsConnection::run(Clock::time_point& deadline) {
    if (ssl_ == nullptr) {
        ssl_ = SSL_new(shared_.tls.native_handle());
        if (ssl_ == nullptr || SSL_set_fd(ssl_, socket_.native_handle()) != 1) return Next::Close;
    }
    for (;;) {
        stepped_ = false;
        Next next;
        if (!handshaken_) {
            next = handshake();
        } else if (written_ < answer_.size()) {
            next = writeOut();
        } else {
            next = readAndAnswer();
        }
        if (next == Next::Continue) continue;
        if (next == Next::Close) return next;
        deadline = deadlineFor(next);
        // Bytes that keep coming do not stretch a deadline: past it, the client is not served on.
        if (Clock::now() >= deadline) return Next::Close;
        if ((next == Next::Read || next == Next::Write) && stepped_ && comesSoon(next)) continue;
        return next;
    }
}

HttpsConnection::Clock::time_point HttpsConnection::deadlineFor(Next next) const {
    using std::chrono::seconds;
    const auto& t = shared_.transport;
    if (next == Next::Drain && drainUntil_) return *drainUntil_;
    if (!handshaken_) return started_ + seconds(t.readTimeout);
    if (next == Next::Write || written_ < answer_.size()) return Clock::now() + seconds(t.writeTimeout);
    if (received_.empty()) return idleSince_ + seconds(t.keepAliveTimeout);
    auto pause = lastRead_ + seconds(t.readTimeout);
    if (headLength_ == 0) return std::min(pause, requestBegan_ + seconds(t.headTimeout));
    // The body may take the read time-out, and a second more for each `bodyRate` bytes of it.
    double bodyBytes = static_cast<double>(received_.size() - std::min(received_.size(), headLength_));
    auto paced = bodyBegan_ + seconds(t.readTimeout) +
                 std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                     bodyBytes / static_cast<double>(std::max<std::size_t>(1, t.bodyRate))));
    return std::min(pause, paced);
}

HttpsConnection::Clock::time_point HttpsConnection::waitingSince() const {
    if (!handshaken_) return started_;
    if (!received_.empty() || written_ < answer_.size() || drainUntil_) return requestBegan_;
    return idleSince_;
}

HttpsConnection::Next HttpsConnection::sslWait(int result) {
    switch (SSL_get_error(ssl_, result)) {
    case SSL_ERROR_WANT_READ: return Next::Read;
    case SSL_ERROR_WANT_WRITE: return Next::Write;
    default: return Next::Close;  // the client closed the connection, or broke the protocol
    }
}

HttpsConnection::Next HttpsConnection::handshake() {
    ERR_clear_error();
    OSSL_HANDSHAKE_STATE before = SSL_get_state(ssl_);
    int result = SSL_accept(ssl_);
    if (result != 1) {
        // The server's flight went out: the client's next one comes at once.
        stepped_ = SSL_get_state(ssl_) != before;
        return sslWait(result);
    }
    handshaken_ = true;
    idleSince_ = Clock::now();
    return Next::Continue;
}

HttpsConnection::Next HttpsConnection::readAndAnswer() {
    RequestFrame frame = framing_.frame(received_);
    if (frame.headLength != 0 && headLength_ == 0) bodyBegan_ = Clock::now();
    headLength_ = frame.headLength;
    if (frame.state == RequestFrame::State::Partial) {
        if (frame.awaitsContinue && !continueSent_) {
            continueSent_ = true;
            answer_ = kContinue;
            return Next::Continue;
        }
        char buffer[kReadSize];
        ERR_clear_error();
        int read = SSL_read(ssl_, buffer, sizeof buffer);
        if (read <= 0) {
            // Waiting for a next request, not for the rest of a begun one.
            stepped_ = received_.empty();
            return sslWait(read);
        }
        lastRead_ = Clock::now();
        if (received_.empty()) requestBegan_ = lastRead_;
        received_.append(buffer, static_cast<std::size_t>(read));
        return Next::Continue;
    }
    if (frame.state == RequestFrame::State::Refused) {
        // Answered as the library answers what it refuses itself; nothing after it is read.
        received_.clear();
        return take(shared_.processor.refuse(frame.refusal, peer_));
    }
    std::string request = received_.substr(0, frame.length);
    // Answered here already, or not needed with the body all here: the library must not answer it.
    if (frame.expectLine) request.erase(frame.expectLine->first, frame.expectLine->second);
    received_.erase(0, frame.length);
    framing_.reset();
    headLength_ = 0;
    continueSent_ = false;
    // What is left has begun the next request.
    requestBegan_ = lastRead_ = Clock::now();
    bool last = ++served_ >= shared_.transport.keepAliveRequests;
    return take(shared_.processor.answer(request, last, peer_));
}

HttpsConnection::Next HttpsConnection::take(RequestProcessor::Answer answer) {
    if (answer.bytes.empty()) return Next::Close;
    answer_ = std::move(answer.bytes);
    closeAfterAnswer_ = answer.close;
    return Next::Continue;
}

HttpsConnection::Next HttpsConnection::writeOut() {
    while (written_ < answer_.size()) {
        ERR_clear_error();
        int wrote = SSL_write(ssl_, answer_.data() + written_, static_cast<int>(answer_.size() - written_));
        if (wrote <= 0) return sslWait(wrote);
        written_ += static_cast<std::size_t>(wrote);
    }
    std::string().swap(answer_);
    written_ = 0;
    if (!closeAfterAnswer_) {
        idleSince_ = Clock::now();
        return Next::Continue;
    }
    // The end: close_notify and the end of the stream; what the client still sends is drained.
    ERR_clear_error();
    SSL_shutdown(ssl_);
    ::shutdown(socket_.native_handle(), SHUT_WR);
    drainUntil_ = Clock::now() + std::chrono::seconds(shared_.transport.readTimeout);
    return Next::Drain;
}

bool HttpsConnection::comesSoon(Next next) {
    pollfd ready{socket_.native_handle(), static_cast<short>(next == Next::Write ? POLLOUT : POLLIN), 0};
    return ::poll(&ready, 1, kLingerMilliseconds) > 0;
}

}  // namespace localcloud
