#pragma once
// cpp-httplib's HTTPS server set up as the cloud serves: replies leave at once, a waiting client
// holds only its own worker, and no request is read beyond the body limit. The benchmark's
// trivial server uses the same listener, so that the two differ only in what they answer.
#include <cstddef>
#include <string>

#include <httplib.h>

namespace localcloud {

struct HttpsTransport {
    // Most connections served at once; each takes a worker thread for as long as it is open.
    std::size_t maxWorkers = 512;
    // Seconds the TLS handshake, and each read of a request, may wait for the client.
    int readTimeout = 5;
    int writeTimeout = 5;
    // Seconds an idle kept-alive connection waits for its next request, and requests per connection.
    int keepAliveTimeout = 5;
    std::size_t keepAliveRequests = 100;
    // Largest request body; larger ones are refused without being kept.
    std::size_t maxBody = 1024 * 1024;
    // Connections the kernel queues before they are accepted.
    int backlog = 1024;
};

class HttpsListener : public httplib::SSLServer {
public:
    HttpsListener(const std::string& certificateFile, const std::string& keyFile, const HttpsTransport& transport);

    // False when the address cannot be bound.
    bool bind(const std::string& host, int port);

    const HttpsTransport& transport() const { return transport_; }

private:
    HttpsTransport transport_;
};

}  // namespace localcloud
