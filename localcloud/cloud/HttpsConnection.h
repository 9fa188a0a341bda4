#pragma once
// One accepted HTTPS connection. While it waits for its client (for the first bytes of a TLS
// handshake, for its next request, for the rest of a begun one, for room to write) it is only a
// descriptor watched by an event loop, holding no thread. When the client has sent something, a
// worker takes the connection and drives it as far as it goes without waiting: the handshake,
// reading a request whole, running it, writing the answer, and the next request while they come
// back to back; once the client keeps it waiting for more than a moment, the worker hands the
// connection back to the loop. A connection is closed when it keeps the server waiting too long:
// the handshake within the read time-out of the connection's start, each read of a begun request
// within the read time-out, the next request within the keep-alive time-out, each write within the
// write time-out.
//
// Threads: the connection belongs to its loop or, between a hand-over and a hand-back, to one
// worker; never to both. The loop's steps run on its one thread; a step the loop set up before a
// hand-over (a time-out that fired meanwhile) finds the turn changed and does nothing.
#include <openssl/ssl.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include <asio.hpp>
#include <asio/ssl/context.hpp>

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
};

class HttpsConnection : public std::enable_shared_from_this<HttpsConnection> {
public:
    HttpsConnection(asio::ip::tcp::socket socket, const HttpsShared& shared);
    ~HttpsConnection();
    HttpsConnection(const HttpsConnection&) = delete;
    HttpsConnection& operator=(const HttpsConnection&) = delete;

    // On the loop.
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

    // On a worker: as far as the connection goes without waiting; sets how long the loop may wait.
    Next run(Clock::time_point& deadline);
    Next handshake();
    Next readAndAnswer();
    Next writeOut();
    // Whether the client sends (or takes) more within a moment, so the worker need not let go.
    bool comesSoon(Next next);
    Next sslWait(int result);

    const HttpsShared& shared_;
    asio::ip::tcp::socket socket_;
    asio::steady_timer deadline_;
    PeerAddresses peer_;
    const Clock::time_point started_ = Clock::now();
    SSL* ssl_ = nullptr;  // made once the client has sent its first bytes
    bool handshaken_ = false;
    unsigned long turn_ = 0;  // on the loop: which hand-back the loop's own steps belong to
    std::string received_;    // what has come and is not yet answered
    std::string answer_;      // what is being written, and how much of it is
    std::size_t written_ = 0;
    bool closeAfterAnswer_ = false;
    bool continueSent_ = false;
    std::size_t served_ = 0;
};

}  // namespace localcloud
