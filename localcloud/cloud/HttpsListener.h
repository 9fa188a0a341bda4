#pragma once
// The cloud's HTTPS server. A few event loops accept connections and watch them while they wait
// for their clients; a worker takes a connection only when its client has sent something, does the
// TLS handshake, reads a request whole and runs it through the HTTP library's routing (routes() is
// an httplib::Server to set routes and handlers on, never to listen), writes the answer and takes
// the next request if it comes at once, and hands the connection back to its loop when the client
// keeps it waiting. So connections that are idle, silent or half-sent hold no worker, and no
// number of them delays a request that arrives with its bytes; their number is held under a
// ceiling, the longest waiting closed first to make room (ConnectionTable). The benchmark's
// trivial server uses the same listener, so that the two differ only in what they answer.
//
// Threads: serve() runs the loops (the calling thread one of them) until stop(), which may come
// from any thread at any time, also before serve(). Handlers run on the workers.
#include <cstddef>
#include <memory>
#include <string>

namespace httplib {
class Server;
}  // namespace httplib

namespace localcloud {

struct HttpsTransport {
    // Most connections served at once, each by a worker thread (started as they are needed) only
    // while its client is sending or taking something. Waiting connections hold no worker.
    std::size_t maxWorkers = 512;
    // Seconds the TLS handshake (from the connection's start), and each read of a request once it
    // has begun, may wait for the client.
    int readTimeout = 5;
    // Seconds a request's head may take from its first byte, however its bytes come.
    int headTimeout = 10;
    // The least pace of a request's body, in bytes per second: from the head's end it may take the
    // read time-out and a second more for every `bodyRate` bytes of it.
    std::size_t bodyRate = 1024;
    int writeTimeout = 5;
    // Seconds a connection may wait for its next request (its first after the handshake too), and
    // requests per connection.
    int keepAliveTimeout = 5;
    std::size_t keepAliveRequests = 100;
    // Largest request body; larger ones are refused without being kept.
    std::size_t maxBody = 1024 * 1024;
    // Connections the kernel queues before they are accepted.
    int backlog = 1024;
    // Most connections open at once (never more than the descriptor limit allows, less a reserve
    // for the rest of the process), and from one source address. When a new connection would pass
    // either, the one that has kept the server waiting longest (silent, idle, half-sent) is closed
    // for it; when every one is being served, the new one is.
    std::size_t maxConnections = 4096;
    std::size_t maxConnectionsPerAddress = 1024;
};

// The connections a listener keeps open at most: `maxConnections`, below the descriptor limit.
std::size_t connectionCeiling(std::size_t maxConnections);
// Descriptors the rest of the process keeps for itself: the listener, the loops, the store, the
// broker link, standard streams.
inline constexpr std::size_t kReservedDescriptors = 64;

class HttpsListener {
public:
    HttpsListener(const std::string& certificateFile, const std::string& keyFile, const HttpsTransport& transport);
    ~HttpsListener();
    HttpsListener(const HttpsListener&) = delete;
    HttpsListener& operator=(const HttpsListener&) = delete;

    // False when the certificate or its key cannot be used.
    bool valid() const;
    // Where routes, the error handler and the like are set, before serve().
    httplib::Server& routes();
    // False when the address cannot be bound.
    bool bind(const std::string& host, int port);
    // Serves until stop(); false when nothing was bound.
    bool serve();
    void stop();

    const HttpsTransport& transport() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace localcloud
