#include "localcloud/cloud/RequestFraming.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>

namespace localcloud {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Digits of the given base only, into `value`. A number beyond 64 bits reads as the largest one, as
// the library reads a length: above every limit, never the small number it would wrap around to.
bool parseNumber(std::string_view text, int base, std::uint64_t& value) {
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
    if (text.empty()) return false;
    value = 0;
    bool beyond = false;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
            digit = static_cast<unsigned>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        } else {
            return false;
        }
        if (value > (kLargest - digit) / static_cast<unsigned>(base)) {
            beyond = true;
        } else {
            value = value * static_cast<unsigned>(base) + digit;
        }
    }
    if (beyond) value = kLargest;
    return true;
}

struct Head {
    std::optional<std::string_view> contentLength, transferEncoding, expect;
    std::optional<std::pair<std::size_t, std::size_t>> expectLine;
};

// The first header of each name that counts, as the library reads them. Every line of `head` ends
// with CRLF (a bare CR or LF was refused while the head came).
Head readHeaders(std::string_view head) {
    Head found;
    std::size_t at = head.find(kLineEnd);  // past the request line
    while (at + kLineEnd.size() < head.size()) {
        std::size_t begin = at + kLineEnd.size();
        std::size_t end = head.find(kLineEnd, begin);
        std::string_view line = head.substr(begin, end - begin);
        at = end;
        auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon);
        std::string_view value = trimmed(line.substr(colon + 1));
        if (sameName(name, "Content-Length") && !found.contentLength) {
            found.contentLength = value;
        } else if (sameName(name, "Transfer-Encoding") && !found.transferEncoding) {
            found.transferEncoding = value;
        } else if (sameName(name, "Expect") && !found.expect) {
            found.expect = value;
            found.expectLine = std::make_pair(begin, end + kLineEnd.size() - begin);
        }
    }
    return found;
}

enum class LineEnd { More, Found, Bare, TooLong };

// Looks for the LF that ends the line begun at `begin`, from `scanned` on, and leaves `scanned` on
// it. A line's bytes end before `limit`. A CR must be followed by LF and an LF follow a CR: the
// library ends a line at any LF and keeps a lone CR in it.
LineEnd scanLine(std::string_view received, std::size_t& scanned, std::size_t limit, std::uint64_t& examined) {
    for (; scanned < received.size(); ++scanned) {
        if (scanned >= limit) return LineEnd::TooLong;
        ++examined;
        char c = received[scanned];
        if (c == '\r') {
            if (scanned + 1 == received.size()) return LineEnd::More;  // its LF may come next
            if (received[scanned + 1] != '\n') return LineEnd::Bare;
        } else if (c == '\n') {
            return scanned > 0 && received[scanned - 1] == '\r' ? LineEnd::Found : LineEnd::Bare;
        }
    }
    return scanned >= limit ? LineEnd::TooLong : LineEnd::More;
}

}  // namespace

RequestFraming::RequestFraming(std::size_t maxBody) : maxBody_(maxBody) {}

void RequestFraming::reset() {
    step_ = Step::Head;
    frame_ = RequestFrame{};
    scanned_ = 0;
    lineBegin_ = 0;
    bodyLength_ = 0;
    chunkSize_ = 0;
}

RequestFrame RequestFraming::refuse(int status) {
    frame_.state = RequestFrame::State::Refused;
    frame_.refusal = status;
    frame_.awaitsContinue = false;
    step_ = Step::Done;
    return frame_;
}

RequestFrame RequestFraming::whole(std::size_t length) {
    frame_.state = RequestFrame::State::Whole;
    frame_.length = length;
    frame_.awaitsContinue = false;
    step_ = Step::Done;
    return frame_;
}

RequestFrame RequestFraming::frame(std::string_view received) {
    switch (step_) {
    case Step::Head: return readHead(received);
    case Step::Length:
        if (received.size() - frame_.headLength < bodyLength_) return frame_;
        return whole(frame_.headLength + static_cast<std::size_t>(bodyLength_));
    case Step::ChunkLine:
    case Step::ChunkData:
    case Step::Trailer: return readChunks(received);
    case Step::Done: break;
    }
    return frame_;
}

RequestFrame RequestFraming::readHead(std::string_view received) {
    for (;;) {
        switch (scanLine(received, scanned_, kMaxRequestHead, examined_)) {
        case LineEnd::More: return frame_;
        case LineEnd::Bare: return refuse(400);
        // The library answers a request line longer than its own limit with 414, other heads with 400.
        case LineEnd::TooLong: return refuse(lineBegin_ == 0 ? 414 : 400);
        case LineEnd::Found: break;
        }
        std::size_t lineLength = scanned_ + 1 - lineBegin_;
        bool ended = lineLength == kLineEnd.size() && lineBegin_ > 0;
        lineBegin_ = ++scanned_;
        if (ended) break;
    }

    frame_.headLength = scanned_;
    Head head = readHeaders(received.substr(0, frame_.headLength));
    if (head.expect && *head.expect == "100-continue") {
        frame_.expectLine = head.expectLine;
        frame_.awaitsContinue = true;
    }
    if (head.transferEncoding) {
        // The library reads a body in chunks only when the coding is "chunked" alone.
        if (!sameName(*head.transferEncoding, "chunked")) return refuse(400);
        step_ = Step::ChunkLine;
        return readChunks(received);
    }
    if (head.contentLength) {
        if (!parseNumber(*head.contentLength, 10, bodyLength_)) return refuse(400);
        if (bodyLength_ > maxBody_) return refuse(413);
    }
    step_ = Step::Length;
    return frame(received);
}

RequestFrame RequestFraming::readChunks(std::string_view received) {
    for (;;) {
        if (step_ == Step::ChunkData) {
            std::size_t dataEnd = lineBegin_ + static_cast<std::size_t>(chunkSize_);
            if (received.size() < dataEnd + kLineEnd.size()) return frame_;
            examined_ += kLineEnd.size();
            if (received.substr(dataEnd, kLineEnd.size()) != kLineEnd) return refuse(400);
            bodyLength_ += chunkSize_ + kLineEnd.size();
            lineBegin_ = scanned_ = dataEnd + kLineEnd.size();
            step_ = Step::ChunkLine;
            continue;
        }
        // A chunk's size line, or a trailer line; every byte of either counts against the limit.
        const bool trailer = step_ == Step::Trailer;
        std::size_t limit = lineBegin_ + (trailer ? static_cast<std::size_t>(maxBody_ - bodyLength_) : kMaxChunkLine);
        switch (scanLine(received, scanned_, limit, examined_)) {
        case LineEnd::More: return frame_;
        case LineEnd::Bare: return refuse(400);
        case LineEnd::TooLong: return refuse(trailer ? 413 : 400);
        case LineEnd::Found: break;
        }
        std::string_view line = received.substr(lineBegin_, scanned_ - 1 - lineBegin_);
        bodyLength_ += line.size() + kLineEnd.size();
        lineBegin_ = ++scanned_;
        if (bodyLength_ > maxBody_) return refuse(413);
        if (trailer) {
            // Trailer lines, if any, end with an empty line.
            if (line.empty()) return whole(scanned_);
            continue;
        }
        std::string_view sizeText = trimmed(line.substr(0, line.find(';')));
        if (!parseNumber(sizeText, 16, chunkSize_)) return refuse(400);
        if (chunkSize_ == 0) {
            step_ = Step::Trailer;
            continue;
        }
        // Refused before its data comes: none of it is kept.
        if (chunkSize_ > maxBody_ || bodyLength_ + chunkSize_ + kLineEnd.size() > maxBody_) return refuse(413);
        step_ = Step::ChunkData;
    }
}

RequestFrame frameRequest(std::string_view received, std::size_t maxBody) {
    return RequestFraming(maxBody).frame(received);
}

}  // namespace localcloud
