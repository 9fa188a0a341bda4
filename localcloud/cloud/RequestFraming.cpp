#include "localcloud/cloud/RequestFraming.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace localcloud {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kMaxChunkLine = 1024;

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

// Digits of the given base only, without overflow, into `value`.
bool parseNumber(std::string_view text, int base, std::uint64_t& value) {
    if (text.empty() || text.size() > 15) return false;
    value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
            digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        } else {
            return false;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    return true;
}

struct Head {
    std::size_t length = 0;
    std::optional<std::string_view> contentLength, transferEncoding, expect;
    std::optional<std::pair<std::size_t, std::size_t>> expectLine;
};

// The first header of each name that counts, as the library reads them.
Head readHead(std::string_view received, std::size_t headEnd) {
    Head head;
    head.length = headEnd + 4;
    std::size_t at = received.find(kLineEnd);  // past the request line
    while (at < headEnd) {
        std::size_t begin = at + kLineEnd.size();
        std::size_t end = received.find(kLineEnd, begin);
        std::string_view line = received.substr(begin, end - begin);
        at = end;
        auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon);
        std::string_view value = trimmed(line.substr(colon + 1));
        if (sameName(name, "Content-Length") && !head.contentLength) {
            head.contentLength = value;
        } else if (sameName(name, "Transfer-Encoding") && !head.transferEncoding) {
            head.transferEncoding = value;
        } else if (sameName(name, "Expect") && !head.expect) {
            head.expect = value;
            head.expectLine = std::make_pair(begin, end + kLineEnd.size() - begin);
        }
    }
    return head;
}

RequestFrame framed(RequestFrame::State state, std::size_t length) {
    RequestFrame frame;
    frame.state = state;
    frame.length = length;
    return frame;
}

RequestFrame refused(std::size_t length) { return framed(RequestFrame::State::Refused, length); }
RequestFrame whole(std::size_t length) { return framed(RequestFrame::State::Whole, length); }

// A chunked body from `at`: whole, still arriving, or beyond the limit (then everything that came
// goes over, so that the library sees the limit passed and answers 413).
RequestFrame frameChunks(std::string_view received, std::size_t at, std::size_t maxBody) {
    std::uint64_t total = 0;
    for (;;) {
        std::size_t lineEnd = received.find(kLineEnd, at);
        if (lineEnd == std::string_view::npos) {
            return received.size() - at > kMaxChunkLine ? refused(received.size()) : RequestFrame{};
        }
        std::string_view sizeText = trimmed(received.substr(at, lineEnd - at));
        sizeText = trimmed(sizeText.substr(0, sizeText.find(';')));
        std::uint64_t size = 0;
        if (!parseNumber(sizeText, 16, size)) return refused(received.size());
        std::size_t data = lineEnd + kLineEnd.size();
        if (size == 0) {
            // Trailer lines, if any, end with an empty line.
            if (received.substr(data, 2) == kLineEnd) return whole(data + 2);
            std::size_t end = received.find("\r\n\r\n", data);
            if (end != std::string_view::npos) return whole(end + 4);
            return received.size() - data > kMaxRequestHead ? refused(received.size()) : RequestFrame{};
        }
        std::size_t present = std::min<std::uint64_t>(size, received.size() - std::min(received.size(), data));
        if (total + present > maxBody) return refused(received.size());
        if (received.size() < data + size + 2) return RequestFrame{};
        if (received.substr(data + size, 2) != kLineEnd) return refused(received.size());
        total += size;
        at = data + size + 2;
    }
}

RequestFrame frameBody(std::string_view received, const Head& head, std::size_t maxBody) {
    if (head.transferEncoding) {
        // The library reads a body in chunks only when the coding is "chunked" alone.
        if (!sameName(*head.transferEncoding, "chunked")) return refused(head.length);
        return frameChunks(received, head.length, maxBody);
    }
    std::uint64_t length = 0;
    if (head.contentLength && (!parseNumber(*head.contentLength, 10, length) || length > maxBody)) {
        return refused(head.length);
    }
    if (received.size() < head.length + length) return RequestFrame{};
    return whole(head.length + std::size_t(length));
}

}  // namespace

RequestFrame frameRequest(std::string_view received, std::size_t maxBody) {
    std::size_t headEnd = received.find("\r\n\r\n");
    if (headEnd == std::string_view::npos || headEnd + 4 > kMaxRequestHead) {
        return received.size() > kMaxRequestHead ? refused(received.size()) : RequestFrame{};
    }
    Head head = readHead(received, headEnd);
    RequestFrame frame = frameBody(received, head, maxBody);
    if (head.expect && *head.expect == "100-continue") {
        frame.expectLine = head.expectLine;
        frame.awaitsContinue = frame.state == RequestFrame::State::Partial;
    }
    return frame;
}

}  // namespace localcloud
