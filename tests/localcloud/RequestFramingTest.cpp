// Where a request ends in what a connection has received, before a worker sees it.
#include <gtest/gtest.h>

#include <string>

#include "localcloud/cloud/RequestFraming.h"

using localcloud::frameRequest;
using localcloud::RequestFrame;
using localcloud::RequestFraming;
using State = RequestFrame::State;

namespace {

const std::string kHead = "POST /v2.0/user/login HTTP/1.1\r\nHost: 127.0.0.1\r\n";
const std::string kChunked = kHead + "Transfer-Encoding: chunked\r\n\r\n";

struct Case {
    std::string name;
    std::string received;
    State state;
    std::size_t length = 0;  // Whole: where the request ends
    int refusal = 0;         // Refused: with what
    std::size_t maxBody = 100;
};

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

void expectFrame(const RequestFrame& frame, const Case& c, const std::string& how) {
    EXPECT_EQ(frame.state, c.state) << c.name << how;
    if (c.state == State::Whole) {
        EXPECT_EQ(frame.length, c.length) << c.name << how;
    }
    if (c.state == State::Refused) {
        EXPECT_EQ(frame.refusal, c.refusal) << c.name << how;
    }
    EXPECT_FALSE(frame.awaitsContinue) << c.name << how;
}

// Each case framed in one go, and again as it would come a byte at a time: the same end either way.
void expectFrames(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        expectFrame(frameRequest(c.received, c.maxBody), c, "");
        RequestFraming framing(c.maxBody);
        RequestFrame frame;
        for (std::size_t size = 0; size <= c.received.size(); ++size) {
            frame = framing.frame(std::string_view(c.received).substr(0, size));
            if (frame.state != State::Partial) break;
        }
        expectFrame(frame, c, " (a byte at a time)");
    }
}

TEST(RequestFramingTest, RequestsEndWhereTheirHeadAndBodySayTheyEnd) {
    expectFrames({
        {"nothing yet", "", State::Partial},
        {"half a head", kHead, State::Partial},
        {"no body", "GET /lookup HTTP/1.1\r\n\r\n", State::Whole, 24},
        {"body still coming", kHead + "Content-Length: 10\r\n\r\nabc", State::Partial},
        {"body here", kHead + "content-length:  3 \r\n\r\nabc", State::Whole, kHead.size() + 26},
        {"the next request behind it", kHead + "Content-Length: 1\r\n\r\nxGET", State::Whole, kHead.size() + 22},
        {"the first length counts", kHead + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nxy", State::Whole,
         kHead.size() + 41},
        {"no number", kHead + "Content-Length: 1x\r\n\r\nx", State::Refused, 0, 400},
        {"above the limit", kHead + "Content-Length: 101\r\n\r\nxyz", State::Refused, 0, 413},
        {"chunks still coming", kChunked + "3\r\nabc\r\n", State::Partial},
        {"chunks ended", kChunked + "3;x=y\r\nabc\r\n0\r\n\r\nGET", State::Whole, kChunked.size() + 17},
        {"chunks with a trailer", kChunked + "1\r\na\r\n0\r\nX-T: 1\r\n\r\n", State::Whole, kChunked.size() + 19},
        {"chunks above the limit", kChunked + "40\r\n" + std::string(64, 'a') + "\r\n40\r\n" + std::string(40, 'b'),
         State::Refused, 0, 413},
        {"a chunk size that is no number", kChunked + "zz\r\n", State::Refused, 0, 400},
        {"another coding", kHead + "Transfer-Encoding: gzip, chunked\r\n\r\n", State::Refused, 0, 400},
        {"a head without end", std::string(localcloud::kMaxRequestHead + 1, 'a'), State::Refused, 0, 414},
        {"headers without end", kHead + std::string(localcloud::kMaxRequestHead, 'a'), State::Refused, 0, 400},
    });
}

// Numbers too large for 64 bits are above every limit; wrapped around, they would frame a short
// request where the library reads a long one.
TEST(RequestFramingTest, LengthsBeyondSixtyFourBitsAreRefusedAsTooLarge) {
    expectFrames({
        {"a length of 2^64 + 1", kHead + "Content-Length: 18446744073709551617\r\n\r\nx", State::Refused, 0, 413},
        {"a length of 2^64 + 1 within a large limit", kHead + "Content-Length: 18446744073709551617\r\n\r\nx",
         State::Refused, 0, 413, std::size_t(1) << 40},
        {"a chunk size of 17 digits", kChunked + "10000000000000001\r\nx\r\n0\r\n\r\n", State::Refused, 0, 413},
        {"a chunk size of 17 digits within a large limit", kChunked + "10000000000000001\r\nx\r\n0\r\n\r\n",
         State::Refused, 0, 413, std::size_t(1) << 40},
        {"a length of 20 digits that fits", kHead + "Content-Length: 00000000000000000001\r\n\r\nx", State::Whole,
         kHead.size() + 41},
    });
}

// Every byte of a chunked body counts against the limit, and a chunk line against its own, ended
// or not.
TEST(RequestFramingTest, ChunkLinesCountAgainstTheLimits) {
    const std::string extension = ";" + std::string(40, 'e');
    const std::string longLine = "1;" + std::string(localcloud::kMaxChunkLine, 'e');
    expectFrames({
        {"extensions within the limit", kChunked + repeated("1" + extension + "\r\na\r\n", 2) + "0\r\n\r\n",
         State::Whole, kChunked.size() + 2 * 47 + 5},
        {"extensions past the limit, the data within it",
         kChunked + repeated("1" + extension + "\r\na\r\n", 3) + "0\r\n\r\n", State::Refused, 0, 413},
        {"a trailer past the limit", kChunked + "1\r\na\r\n0\r\nX-T: " + std::string(100, 't') + "\r\n\r\n",
         State::Refused, 0, 413},
        {"a chunk line past its limit, ended", kChunked + longLine + "\r\na\r\n0\r\n\r\n", State::Refused, 0, 400,
         1 << 20},
        {"a chunk line past its limit, not ended", kChunked + longLine, State::Refused, 0, 400, 1 << 20},
        {"a chunk line at its limit",
         kChunked + longLine.substr(0, localcloud::kMaxChunkLine - 2) + "\r\na\r\n0\r\n\r\n", State::Whole,
         kChunked.size() + localcloud::kMaxChunkLine + 3 + 5, 0, 1 << 20},
    });
}

// A head of exactly its limit (its last CRLF included) is framed, and one of a byte more refused
// without waiting for its end; the same for a chunk's size line (its CRLF included).
TEST(RequestFramingTest, HeadAndChunkLinesAreLimitedToTheByte) {
    constexpr std::size_t kHeadLimit = localcloud::kMaxRequestHead;
    constexpr std::size_t kLineLimit = localcloud::kMaxChunkLine;
    // A head of `size` bytes: the request line, a padding header (and the lines given) and the empty line.
    auto headOfSize = [](std::size_t size, const std::string& lines = "") {
        const std::string front = "POST /v2.0/user/login HTTP/1.1\r\n" + lines + "X-Pad: ";
        return front + std::string(size - front.size() - 4, 'p') + "\r\n\r\n";
    };
    // A request line alone of `size` bytes with its CRLF, then the empty line.
    auto requestLineOfSize = [](std::size_t size) {
        const std::string method = "GET /", version = " HTTP/1.1\r\n";
        return method + std::string(size - method.size() - version.size(), 'l') + version + "\r\n";
    };
    // A chunk size line of `size` bytes with its CRLF: "1;" and an extension.
    auto chunkLineOfSize = [](std::size_t size) { return "1;" + std::string(size - 4, 'e') + "\r\n"; };
    const std::size_t bigBody = 1 << 20;
    expectFrames({
        {"a head of the limit", headOfSize(kHeadLimit), State::Whole, kHeadLimit},
        {"a head of the limit, its body behind it", headOfSize(kHeadLimit, "Content-Length: 3\r\n") + "abc",
         State::Whole, kHeadLimit + 3},
        {"a head a byte past the limit", headOfSize(kHeadLimit + 1), State::Refused, 0, 400},
        {"a head at the limit but for its last LF", headOfSize(kHeadLimit).substr(0, kHeadLimit - 1), State::Partial},
        {"headers of the limit, not ended", headOfSize(kHeadLimit + 10).substr(0, kHeadLimit), State::Refused, 0, 400},
        {"a request line and the empty line of the limit", requestLineOfSize(kHeadLimit - 2), State::Whole, kHeadLimit},
        {"a request line and the empty line a byte past the limit", requestLineOfSize(kHeadLimit - 1), State::Refused,
         0, 400},
        {"a request line of the limit, not ended", std::string(kHeadLimit, 'l'), State::Refused, 0, 414},
        {"a request line a byte past the limit, with its CRLF", requestLineOfSize(kHeadLimit + 1), State::Refused, 0,
         414},
        {"a chunk line of the limit", kChunked + chunkLineOfSize(kLineLimit) + "a\r\n0\r\n\r\n", State::Whole,
         kChunked.size() + kLineLimit + 3 + 5, 0, bigBody},
        {"a chunk line a byte past the limit", kChunked + chunkLineOfSize(kLineLimit + 1) + "a\r\n0\r\n\r\n",
         State::Refused, 0, 400, bigBody},
        {"a chunk line at the limit but for its last LF",
         kChunked + chunkLineOfSize(kLineLimit).substr(0, kLineLimit - 1), State::Partial, 0, 0, bigBody},
        {"a chunk line of the limit, not ended", kChunked + chunkLineOfSize(kLineLimit + 10).substr(0, kLineLimit),
         State::Refused, 0, 400, bigBody},
        {"the last chunk's line of the limit", kChunked + "0;" + std::string(kLineLimit - 4, 'e') + "\r\n\r\n",
         State::Whole, kChunked.size() + kLineLimit + 2, 0, bigBody},
        {"the last chunk's line a byte past the limit", kChunked + "0;" + std::string(kLineLimit - 3, 'e') + "\r\n\r\n",
         State::Refused, 0, 400, bigBody},
    });
}

// A chunked body counts to its limit with every byte it takes on the wire: each size line with its
// CRLF, each chunk's data with the CRLF after it, the last chunk's line and the trailer. Counting the
// data alone, one-byte chunks ("1\r\na\r\n") would bring six bytes for each one counted.
TEST(RequestFramingTest, EveryByteOfAChunkedBodyCountsToTheLimit) {
    const std::string oneByteChunks = repeated("1\r\na\r\n", 20) + "0\r\n\r\n";  // 125 bytes
    const std::string fiveBytes = "5\r\nabcde\r\n0\r\n\r\n";                     // 3 + 5 + 2 + 3 + 2
    const std::string withTrailer = "1\r\na\r\n0\r\nX-T: 1\r\n\r\n";             // 6 + 3 + 8 + 2
    expectFrames({
        {"one-byte chunks of the limit", kChunked + oneByteChunks, State::Whole, kChunked.size() + 125, 0, 125},
        {"one-byte chunks a byte past the limit", kChunked + oneByteChunks, State::Refused, 0, 413, 124},
        {"one-byte chunks, their data and chunk lines within the limit, their CRLFs not",
         kChunked + repeated("1\r\na\r\n", 23) + "0\r\n\r\n", State::Refused, 0, 413, 100},
        {"a chunk of the limit", kChunked + fiveBytes, State::Whole, kChunked.size() + 15, 0, 15},
        {"a chunk a byte past the limit", kChunked + fiveBytes, State::Refused, 0, 413, 14},
        {"a chunk whose data and CRLF end at the limit", kChunked + "5\r\nabcde\r\n", State::Partial, 0, 0, 10},
        {"a chunk whose CRLF would pass the limit, refused before its data", kChunked + "5\r\n", State::Refused, 0, 413,
         9},
        {"a trailer that ends at the limit", kChunked + withTrailer, State::Whole, kChunked.size() + 19, 0, 19},
        {"a trailer a byte past the limit", kChunked + withTrailer, State::Refused, 0, 413, 18},
    });
}

// The library ends a line at any LF and keeps a lone CR in the line: a head or chunk line with
// either would be read one way here and another there, so it is refused.
TEST(RequestFramingTest, BareLineEndsAreRefused) {
    expectFrames({
        {"a header line ending in LF", kHead + "X: y\nContent-Length: 5\r\n\r\nhello", State::Refused, 0, 400},
        {"the length's line ending in LF", kHead + "Content-Length: 5\nX: y\r\n\r\nhello", State::Refused, 0, 400},
        {"the request line ending in LF", "POST /v2.0/user/login HTTP/1.1\nContent-Length: 5\r\n\r\nhello",
         State::Refused, 0, 400},
        {"the head ending in LF", kHead + "Content-Length: 5\r\n\nhello", State::Refused, 0, 400},
        {"a lone CR in a header", kHead + "X: a\rContent-Length: 5\r\n\r\nhello", State::Refused, 0, 400},
        {"a chunk line ending in LF", kChunked + "1;a\nb\r\nc\r\n0\r\n\r\n", State::Refused, 0, 400},
        {"a trailer ending in LF", kChunked + "1\r\na\r\n0\r\nX-T: 1\n\r\n", State::Refused, 0, 400},
        {"a CR at the end, its LF to come", kHead + "Content-Length: 5\r", State::Partial},
    });
}

TEST(RequestFramingTest, AHeadThatAsksFirstIsAnsweredOnlyForABodyWithinTheLimit) {
    const std::string expect = "Expect: 100-continue\r\n";
    const std::string asking = kHead + expect + "Content-Length: 10\r\n\r\n";
    auto frame = frameRequest(asking, 100);
    EXPECT_EQ(frame.state, State::Partial);
    EXPECT_TRUE(frame.awaitsContinue);
    ASSERT_TRUE(frame.expectLine);
    EXPECT_EQ(asking.substr(frame.expectLine->first, frame.expectLine->second), expect);

    frame = frameRequest(asking + "0123456789", 100);
    EXPECT_EQ(frame.state, State::Whole);
    EXPECT_FALSE(frame.awaitsContinue);
    EXPECT_TRUE(frame.expectLine);

    // Too large: the library refuses it before the body comes.
    frame = frameRequest(kHead + expect + "Content-Length: 1000\r\n\r\n", 100);
    EXPECT_EQ(frame.state, State::Refused);
    EXPECT_EQ(frame.refusal, 413);
    EXPECT_FALSE(frame.awaitsContinue);
}

// A request that comes in many small pieces costs what one that comes at once does: the framing
// goes on where it stopped instead of walking all that came again.
TEST(RequestFramingTest, EachByteIsExaminedOnceHoweverTheRequestComes) {
    const std::string oneByteChunks = kChunked + repeated("1\r\na\r\n", 20000) + "0\r\n\r\n";
    const std::string longHead = kHead + repeated("X-Padding: " + std::string(50, 'p') + "\r\n", 1000) + "\r\n";
    struct Piecewise {
        std::string name;
        std::string request;
        std::size_t piece;  // bytes handed over at a time
    } cases[] = {
        {"20,000 one-byte chunks, a chunk at a time", oneByteChunks, 6},
        {"20,000 one-byte chunks, a byte at a time", oneByteChunks, 1},
        {"a 63 KB head, a byte at a time", longHead, 1},
        {"a 63 KB head, 100 bytes at a time", longHead, 100},
    };
    for (const auto& c : cases) {
        RequestFraming framing(1 << 20);
        RequestFrame frame;
        for (std::size_t size = 0; size < c.request.size() && frame.state == State::Partial;) {
            size = std::min(c.request.size(), size + c.piece);
            frame = framing.frame(std::string_view(c.request).substr(0, size));
        }
        EXPECT_EQ(frame.state, State::Whole) << c.name;
        EXPECT_EQ(frame.length, c.request.size()) << c.name;
        // Each byte once, and the one before a line's end again when that end came in a later piece.
        EXPECT_LE(framing.examined(), 2 * c.request.size()) << c.name;
        EXPECT_GE(framing.examined(), c.request.size() - 20000 - kChunked.size()) << c.name;
    }
}

}  // namespace
