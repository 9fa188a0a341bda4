#pragma once
// The HTTP library's server without its sockets: routes, error handler and limits are set on it as
// on any httplib::Server, and answer() runs one request that has arrived whole (framed by the
// HTTPS listener) through the library's own parsing, routing and response writing, on the calling
// worker thread. Nothing in it waits for a client.
#include <string>
#include <string_view>

#include <httplib.h>

namespace localcloud {

struct PeerAddresses {
    std::string remoteAddress;
    int remotePort = 0;
    std::string localAddress;
    int localPort = 0;
};

class RequestProcessor : public httplib::Server {
public:
    struct Answer {
        std::string bytes;  // the whole response as it goes on the wire
        bool close = true;  // the connection ends after it (asked by the request, or no answer)
    };

    // `last`: the connection's last request (its answer says so).
    Answer answer(std::string_view request, bool last, const PeerAddresses& peer);
    // The library's own answer to a request it refuses with `status` (400, 413 or 414), error
    // handler and all, as the connection's last: for what the framing refuses before the library
    // would read it.
    Answer refuse(int status, const PeerAddresses& peer);
};

}  // namespace localcloud
