#pragma once
// One accepted HTTPS connection, driven by the event loop it was accepted onto: it waits for the
// client's first bytes, does the TLS handshake, reads each request whole, and only then hands it to
// a worker; the answer is written back on the loop. A connection costs no thread while it waits,
// whatever it waits for, and is closed when it keeps the server waiting: the handshake and each
// read of a begun request within the read time-out, the next request within the keep-alive
// time-out, each answer written within the write time-out.
//
// Threads: every member runs on the connection's loop; a worker runs only RequestProcessor::answer
// on a copy of the request and posts the answer back to the loop.
#include <cstddef>
#include <memory>
#include <string>

#include <asio.hpp>
#include <asio/ssl.hpp>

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
    void start();

private:
    using TlsStream = asio::ssl::stream<asio::ip::tcp::socket>;

    asio::ip::tcp::socket& socket();
    void expireAfter(int seconds);
    void handshake();
    void readRequest();
    void onRead(std::size_t bytes);
    void frame();
    void sendContinue();
    void process(std::string request, bool last);
    void respond(RequestProcessor::Answer answer);
    void closeGently();
    void drain();
    void close();

    const HttpsShared& shared_;
    asio::ip::tcp::socket plain_;  // until the client's first bytes come
    std::unique_ptr<TlsStream> tls_;
    asio::steady_timer deadline_;
    PeerAddresses peer_;
    std::string received_;  // what has come and is not yet answered
    std::string answer_;    // being written
    std::size_t served_ = 0;
    bool continueSent_ = false;
    bool closing_ = false;
};

}  // namespace localcloud
