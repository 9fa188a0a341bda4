// Where a request ends in what a connection has received, before a worker sees it.
#include <gtest/gtest.h>

#include <string>

#include "localcloud/cloud/RequestFraming.h"

using localcloud::frameRequest;
using localcloud::RequestFrame;
using State = RequestFrame::State;

namespace {

const std::string kHead = "POST /v2.0/user/login HTTP/1.1\r\nHost: 127.0.0.1\r\n";

TEST(RequestFramingTest, RequestsEndWhereTheirHeadAndBodySayTheyEnd) {
    const std::string chunked = kHead + "Transfer-Encoding: chunked\r\n\r\n";
    struct Case {
        std::string name;
        std::string received;
        State state;
        std::size_t length;
    } cases[] = {
        {"nothing yet", "", State::Partial, 0},
        {"half a head", kHead, State::Partial, 0},
        {"no body", "GET /lookup HTTP/1.1\r\n\r\n", State::Whole, 24},
        {"body still coming", kHead + "Content-Length: 10\r\n\r\nabc", State::Partial, 0},
        {"body here", kHead + "content-length:  3 \r\n\r\nabc", State::Whole, kHead.size() + 26},
        {"the next request behind it", kHead + "Content-Length: 1\r\n\r\nxGET", State::Whole, kHead.size() + 22},
        {"the first length counts", kHead + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nxy", State::Whole,
         kHead.size() + 41},
        {"no number", kHead + "Content-Length: 1x\r\n\r\nx", State::Refused, kHead.size() + 22},
        {"above the limit", kHead + "Content-Length: 101\r\n\r\nxyz", State::Refused, kHead.size() + 23},
        {"chunks still coming", chunked + "3\r\nabc\r\n", State::Partial, 0},
        {"chunks ended", chunked + "3;x=y\r\nabc\r\n0\r\n\r\nGET", State::Whole, chunked.size() + 17},
        {"chunks with a trailer", chunked + "1\r\na\r\n0\r\nX-T: 1\r\n\r\n", State::Whole, chunked.size() + 19},
        {"chunks above the limit", chunked + "40\r\n" + std::string(64, 'a') + "\r\n40\r\n" + std::string(40, 'b'),
         State::Refused, chunked.size() + 4 + 64 + 2 + 4 + 40},
        {"a chunk size that is no number", chunked + "zz\r\n", State::Refused, chunked.size() + 4},
        {"another coding", kHead + "Transfer-Encoding: gzip, chunked\r\n\r\n", State::Refused, kHead.size() + 36},
        {"a head without end", std::string(localcloud::kMaxRequestHead + 1, 'a'), State::Refused,
         localcloud::kMaxRequestHead + 1},
    };
    for (const auto& c : cases) {
        auto frame = frameRequest(c.received, 100);
        EXPECT_EQ(frame.state, c.state) << c.name;
        if (c.state != State::Partial) {
            EXPECT_EQ(frame.length, c.length) << c.name;
        }
        EXPECT_FALSE(frame.awaitsContinue) << c.name;
    }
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
    EXPECT_FALSE(frame.awaitsContinue);
}

}  // namespace
