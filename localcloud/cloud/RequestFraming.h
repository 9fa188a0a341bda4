#pragma once
// Where the first HTTP/1.1 request in what a connection has received ends: its head up to the
// empty line, then its body by Content-Length or in chunks. The HTTPS listener reads a request
// whole before a worker sees it, so that a client that is slow or silent holds no worker; the
// worker parses it again with the HTTP library, which writes every answer. Framing agrees with the
// library where it can (first header of a name, CRLF line ends); where it cannot frame a request
// (a body above the limit, a length that is no number, a head without end), it hands over what
// came and the connection ends after the library's answer.
#include <cstddef>
#include <optional>
#include <string_view>

namespace localcloud {

struct RequestFrame {
    enum class State {
        Partial,  // more must arrive
        Whole,    // the request is the first `length` bytes
        Refused,  // the first `length` bytes go to the library as they are, then the connection ends
    };
    State state = State::Partial;
    std::size_t length = 0;
    // Partial: the head is whole and asks for "100 Continue" before a body it may send.
    bool awaitsContinue = false;
    // The head's "Expect: 100-continue" line (offset, length with its CRLF): left out of what is
    // handed over once the connection has answered it itself.
    std::optional<std::pair<std::size_t, std::size_t>> expectLine;
};

// Heads longer than this are not waited for: the library answers what came (414, 400).
inline constexpr std::size_t kMaxRequestHead = 64 * 1024;

RequestFrame frameRequest(std::string_view received, std::size_t maxBody);

}  // namespace localcloud
