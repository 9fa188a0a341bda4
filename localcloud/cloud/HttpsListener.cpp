#include "localcloud/cloud/HttpsListener.h"

#include <sys/socket.h>

#include <cstdint>

#include "localcloud/cloud/WorkerPool.h"

namespace localcloud {

HttpsListener::HttpsListener(const std::string& certificateFile, const std::string& keyFile,
                             const HttpsTransport& transport)
    : httplib::SSLServer(certificateFile.c_str(), keyFile.c_str()), transport_(transport) {
    // A reply leaves as two TLS records; with Nagle's rule the second waits for the client's
    // delayed acknowledgement, some 40 ms on every request.
    set_tcp_nodelay(true);
    new_task_queue = [maxWorkers = transport_.maxWorkers] { return new WorkerPool(maxWorkers); };
    // The library gives the handshake the read time-out too.
    set_read_timeout(transport_.readTimeout);
    set_write_timeout(transport_.writeTimeout);
    set_keep_alive_timeout(transport_.keepAliveTimeout);
    set_keep_alive_max_count(transport_.keepAliveRequests);
    // A body above the limit is drained and dropped by the library, never kept.
    set_payload_max_length(transport_.maxBody);
    // A client that asks before sending its body is refused before anything is sent.
    set_expect_100_continue_handler(
        [maxBody = transport_.maxBody](const httplib::Request& req, httplib::Response& res) {
            if (req.get_header_value<std::uint64_t>("Content-Length") <= maxBody) return 100;
            // The library sends the response as it stands, status included, so it is set here.
            res.status = 413;
            return 413;
        });
}

bool HttpsListener::bind(const std::string& host, int port) {
    if (!bind_to_port(host, port)) return false;
    // The library listens with a backlog of 5: connections arriving together beyond that are
    // dropped by the kernel and retried by the client a second later. Listening again only
    // changes the queue's length.
    return ::listen(svr_sock_, transport_.backlog) == 0;
}

}  // namespace localcloud
