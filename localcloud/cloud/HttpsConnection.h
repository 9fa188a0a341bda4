#pragma once
// One accepted HTTPS connection. While it waits for its client (for the first bytes of a TLS
// handshake, for its next request, for the rest of a begun one, for room to write) it is only a
// descriptor watched by an event loop, holding no thread. When the client has sent something, a
// worker takes the connection and drives it as far as it goes without waiting: the handshake,
// reading what has come of a request, running a whole one, writing the answer. The worker waits a
// moment for the client only where a client that is not holding the server back answers at once:
// for its next request after an answer, for its next handshake flight after the server's; a request
// that comes in pieces goes back to the loop between pieces, so a client that trickles holds no
// worker. A connection is closed when it keeps the server waiting too long: the handshake within
// the read time-out of the connection's start; a request's head within the head time-out of its
// first byte, its body at the least pace from the head's end, and each within the read time-out of
// the last bytes read; the next request within the keep-alive time-out; each write within the write
// time-out. It is also closed when the listener needs room for a new connection and this one has
// kept the server waiting longest (ConnectionTable).
//
// Threads: the connection belongs to its loop or, between a hand-over and a hand-back, to one
// worker; never to both. The loop's steps run on its one thread; a step the loop set up before a
// hand-over (a time-out that fired meanwhile) finds the turn changed and does nothing.
#include <openssl/ssl.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <asio.hpp>
#include <asio/ssl/context.hpp>

#include "localcloud/cloud/ConnectionTable.h"
#include "localcloud/cloud/RequestFraming.h"
#include "localcloud/cloud/RequestProcessor.h"

namespace localcloud {

struct HttpsTransport;
class WorkerPool;

// What every connection of one listener shares; it outlives them all.
struct HttpsShared {
    const HttpsTransport& transport;
    asio::ssl::context& tls;
    RequestProcessor& processor;
    WorkerPool& workers;
    ConnectionTable& connections;
};

class HttpsConnection : public std::enable_shared_from_this<HttpsConnection> {
public:
    HttpsConnection(asio::ip::tcp::socket socket, const HttpsShared& shared);
    ~HttpsConnection();
    HttpsConnection(const HttpsConnection&) = delete;
    HttpsConnection& operator=(const HttpsConnection&) = delete;

    // On the acceptor's loop, first: whether the listener has room for it (else it is closed when
    // dropped).
    bool admit();
    void start();

private:
    using Clock = std::chrono::steady_clock;
    // What comes next: go on at once, wait for the client to send or to take, drain what it still
    // sends after the last answer, or close.
    enum class Next { Continue, Read, Write, Drain, Close };

    // On the loop.
    void waitOnLoop(Next next, Clock::time_point deadline);
    void handOver();
    void drain(Clock::time_point deadline);
    void close();
    void closeSocket();

    // On a worker: as far as the connection goes without waiting; sets how long the loop may wait.
    Next run(Clock::time_point& deadline);
    Next handshake();
    Next readAndAnswer();
    Next writeOut();
    // The answer goes out next; none ends the connection.
    Next take(RequestProcessor::Answer answer);
    // When the client must have done what the connection waits for.
    Clock::time_point deadlineFor(Next next) const;
    // Since when the connection has had something unfinished (or been idle): how long it has kept
    // the server waiting, for the listener to close the longest first.
    Clock::time_point waitingSince() const;
    // Whether the client sends (or takes) more within a moment, so the worker need not let go.
    bool comesSoon(Next next);
    Next sslWait(int result);

    const HttpsShared& shared_;
    asio::ip::tcp::socket socket_;
    asio::steady_timer deadline_;
    PeerAddresses peer_;
    std::optional<ConnectionTable::Id> id_;
    const Clock::time_point started_ = Clock::now();
    SSL* ssl_ = nullptr;  // made once the client has sent its first bytes
    bool handshaken_ = false;
    bool stepped_ = false;            // the last step finished something: the client's answer comes at once
    unsigned long turn_ = 0;          // on the loop: which hand-back the loop's own steps belong to
    std::string received_;            // what has come and is not yet answered
    RequestFraming framing_;          // of the request at the front of received_
    std::size_t headLength_ = 0;      // its head's, once all here
    Clock::time_point idleSince_;     // the handshake's or the last answer's end
    Clock::time_point requestBegan_;  // its first byte
    Clock::time_point bodyBegan_;     // its head's end
    Clock::time_point lastRead_;      // the last bytes read of it
    std::string answer_;              // what is being written, and how much of it is
    std::size_t written_ = 0;
    bool closeAfterAnswer_ = false;
    bool continueSent_ = false;
    std::size_t served_ = 0;
    std::optional<Clock::time_point> drainUntil_;
};

}  // namespace localcloud
