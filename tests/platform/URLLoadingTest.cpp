// Loading an address in the background: the reply on the queue asked for, verified HTTPS, and the
// schemes that are refused.
#include <gtest/gtest.h>

#include "platform/Queue.h"
#include "platform/RunLoop.h"
#include "platform/net/URLConnection.h"
#include "tests/support/SilentPeer.h"
#include "tests/support/TestHttpsServer.h"
#include "tests/support/TestSupport.h"

namespace {

// Collects the callback's three arguments; done is set only when the callback runs, so a Result
// with done false means no callback arrived.
struct Result {
    bool done = false;
    std::optional<platform::URLResponse> response;
    std::vector<uint8_t> data;
    std::optional<platform::Error> error;
};

class URLLoadingTest : public testsupport::PlatformTest {
protected:
    // The Result sits behind a shared_ptr that the callback holds a copy of, so it stays valid
    // even if the callback runs after load has returned.
    Result load(const std::string& url, std::optional<std::string> caFile) {
        auto result = std::make_shared<Result>();
        platform::URLConnection::sendAsynchronousRequest({url, 10, std::move(caFile)}, platform::Queue::main(),
                                                         [result](auto& response, auto& data, auto& error) {
                                                             // The main queue was asked for, so the callback must
                                                             // not run on any other thread.
                                                             EXPECT_TRUE(platform::isMainThread());
                                                             result->done = true;
                                                             result->response = response;
                                                             result->data = data;
                                                             result->error = error;
                                                         });
        // pumpUntil's outcome is only checked, not acted on; if it fails, load still returns the
        // Result with done false and all fields empty.
        EXPECT_TRUE(testsupport::pumpUntil([&] { return result->done; }));
        return *result;
    }
    // Starts a load and does not wait; finished is captured by reference and is only ever
    // incremented, once per completed load. It uses 60 where load uses 10.
    void start(const std::string& url, int& finished) {
        platform::URLConnection::sendAsynchronousRequest({url, 60, server.caFile()}, platform::Queue::main(),
                                                         [&finished](auto&, auto&, auto&) { ++finished; });
    }
    testsupport::TestHttpsServer server;
};

// A reply over verified HTTPS comes back as a response whatever its status, with no error.
TEST_F(URLLoadingTest, AVerifiedReplyOfAnyStatusIsAReply) {
    server.on("/pic.png", [](const testsupport::ReceivedRequest&) {
        // The explicit length 10 fixes exactly which bytes are served; the check below builds the
        // same string the same way.
        return testsupport::HttpsReply{200, std::string("\x89PNG-bytes", 10), "image/png"};
    });
    auto ok = load(server.baseURL() + "/pic.png", server.caFile());
    ASSERT_FALSE(ok.error);
    EXPECT_EQ(ok.response->statusCode, 200);
    EXPECT_EQ(ok.response->mimeType, "image/png");
    EXPECT_EQ(ok.response->url, server.baseURL() + "/pic.png");
    EXPECT_EQ(std::string(ok.data.begin(), ok.data.end()), std::string("\x89PNG-bytes", 10));

    // No handler is registered for /none; the test expects the 404 to arrive as a response, with
    // no error.
    auto missing = load(server.baseURL() + "/none", server.caFile());
    ASSERT_FALSE(missing.error);
    EXPECT_EQ(missing.response->statusCode, 404);
}

TEST_F(URLLoadingTest, FailuresCarryThePlatformsCodes) {
    struct Case {
        std::string url;
        std::optional<std::string> ca;
        // long long so each value can be compared directly with the error's code.
        long long code;
    };
    testsupport::ClosedPort closedPort;
    // The port is read once and used only in the last case, which expects CannotConnectToHost.
    int closed = closedPort.port();
    std::vector<Case> cases = {
        // The system's authorities do not know the test's own.
        {server.baseURL() + "/pic.png", std::nullopt, platform::URLError::ServerCertificateUntrusted},
        {"ftp://127.0.0.1/pic.png", server.caFile(), platform::URLError::UnsupportedURL},
        {"file:///etc/passwd", server.caFile(), platform::URLError::UnsupportedURL},
        {"https://127.0.0.1:" + std::to_string(closed) + "/x", server.caFile(),
         platform::URLError::CannotConnectToHost},
    };
    // Each failure must come from URLError::Domain with its own code, and must carry neither a
    // response nor any data.
    for (const auto& c : cases) {
        auto r = load(c.url, c.ca);
        ASSERT_TRUE(r.error) << c.url;
        EXPECT_EQ(r.error->domain, platform::URLError::Domain);
        EXPECT_EQ(r.error->code, c.code) << c.url;
        EXPECT_FALSE(r.response);
        EXPECT_TRUE(r.data.empty());
    }
    // No handler for /pic.png is registered in this test, and only the first case targets this
    // server, so an empty request list shows that a peer failing verification got no request.
    EXPECT_TRUE(server.requests("/pic.png").empty()) << "an untrusted peer is never asked";
}

// Loads wait on the network thread, not on the global queue's few threads: a peer that never
// answers holds its own loads and nothing else.
TEST_F(URLLoadingTest, ASilentPeerHoldsOnlyItsOwnLoads) {
    // The peer named in the comment above: it takes connections and never answers.
    testsupport::SilentPeer silent;
    int held = 0;
    // Sixteen loads, each given 60 via start, so none should finish while the test runs.
    for (int i = 0; i < 16; ++i) start("https://127.0.0.1:" + std::to_string(silent.port()) + "/pic.png", held);
    // All 16 must be connected at the same time, which fails if the loads were waiting in turn on
    // a few threads.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return silent.connections() == 16; }, 5.0))
        << "every load reached the peer at once: " << silent.connections();
    bool pooled = false;
    // pooled becomes true only after a global-queue thread has run the outer block and the main
    // queue the inner one, which shows a global thread is still free.
    platform::Queue::global()->async([&pooled] { platform::Queue::main()->async([&pooled] { pooled = true; }); });
    EXPECT_TRUE(testsupport::pumpUntil([&] { return pooled; }, 2.0)) << "the global queue is free";
    server.on("/pic.png", [](const testsupport::ReceivedRequest&) {
        return testsupport::HttpsReply{200, "bytes", "image/png"};
    });
    // A load to the real server still finishes while the 16 silent loads are waiting.
    EXPECT_FALSE(load(server.baseURL() + "/pic.png", server.caFile()).error);
    // held still being 0 shows that none of the silent loads completed early.
    EXPECT_EQ(held, 0) << "the silent peer's loads still wait for their time-out";
}

}  // namespace
