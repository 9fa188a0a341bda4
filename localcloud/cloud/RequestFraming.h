#pragma once
// Where the first HTTP/1.1 request in what a connection has received ends: its head up to the
// empty line, then its body by Content-Length or in chunks. The HTTPS listener reads a request
// whole before a worker sees it, so that a client that is slow or silent holds no worker; the
// worker parses it again with the HTTP library, which writes every answer. So the framing reads
// only what the library reads the same way (first header of a name, CRLF line ends, plain digits)
// and refuses the rest: a bare CR or LF, which the library takes for a line's end or part of a
// line where the framing does not, a length or chunk size that is no plain number, a coding other
// than chunked. It also refuses a body above the limit, every byte of it counted (chunk lines,
// extensions and trailers too), and a head or chunk line longer than its own limit, as soon as it
// is longer, whether or not its end has come.
//
// The framing goes once over each byte: a connection keeps one RequestFraming per request and
// hands it what has come so far, each time a little more; it goes on where it stopped.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace localcloud {

struct RequestFrame {
    enum class State {
        Partial,  // more must arrive
        Whole,    // the request is the first `length` bytes
        Refused,  // answered with `refusal`, then the connection ends
    };
    State state = State::Partial;
    std::size_t length = 0;
    // Refused: 400 (unreadable, or read otherwise by the library), 413 (body above the limit) or
    // 414 (a request line without end within the head's limit).
    int refusal = 0;
    // Once the head has all come: its length (the body follows it); 0 before.
    std::size_t headLength = 0;
    // Partial: the head is whole and asks for "100 Continue" before a body it may send.
    bool awaitsContinue = false;
    // The head's "Expect: 100-continue" line (offset, length with its CRLF): left out of what is
    // handed over once the connection has answered it itself.
    std::optional<std::pair<std::size_t, std::size_t>> expectLine;
};

// Heads longer than this are refused, without waiting for their end.
inline constexpr std::size_t kMaxRequestHead = 64 * 1024;
// The same for a chunk's size line, extensions included.
inline constexpr std::size_t kMaxChunkLine = 1024;

class RequestFraming {
public:
    explicit RequestFraming(std::size_t maxBody);

    // `received` begins with the request and holds what has come of it so far: between two calls it
    // only grows at its end, until reset(). Once Whole or Refused, the same frame again.
    RequestFrame frame(std::string_view received);
    // The request was taken off the front of what was received: the next one begins.
    void reset();

    // Bytes looked at so far, over every request: each byte once, a few around a line's end twice.
    std::uint64_t examined() const { return examined_; }

private:
    enum class Step { Head, Length, ChunkLine, ChunkData, Trailer, Done };

    RequestFrame readHead(std::string_view received);
    RequestFrame readChunks(std::string_view received);
    RequestFrame refuse(int status);
    RequestFrame whole(std::size_t length);

    const std::size_t maxBody_;
    std::uint64_t examined_ = 0;
    Step step_ = Step::Head;
    RequestFrame frame_;       // what is known of the request so far
    std::size_t scanned_ = 0;  // every byte before it is checked
    std::size_t lineBegin_ = 0;
    std::uint64_t bodyLength_ = 0;  // Length: declared; chunked: counted up to lineBegin_
    std::uint64_t chunkSize_ = 0;
};

// The first request in `received`, framed in one go.
RequestFrame frameRequest(std::string_view received, std::size_t maxBody);

}  // namespace localcloud
