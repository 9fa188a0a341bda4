// Signed requests against a loopback HTTPS server: what arrives, and which callbacks run in which
// order for each kind of outcome.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Queue.h"
#include "platform/RunLoop.h"
#include "sdk/API/VLIOTTool.h"
#include "sdk/API/VLTokenRefresher.h"
#include "sdk/Config/VLServerSettings.h"
#include "sdk/Model/VLJSONValue.h"
#include "tests/support/SdkServerTest.h"
#include "tests/support/SilentPeer.h"

namespace {

// Drives VLIOTTool::postWithURL against the loopback HTTPS test server and records every callback
// through note, in the order it ran: the manager's global success, failure and token-error
// handlers from SetUp, and the call's own blocks from post. Tests compare calls with an expected
// sequence, so the order global handler, own block, token handler is itself under test. The tests
// also cover signing and form content, envelope decoding limits, transport failure codes,
// time-outs read from the environment, server verification, where the token may be sent, and token
// refresh.
class PipelineTest : public testsupport::SdkServerTest {
protected:
    void SetUp() override {
        // The base SetUp must run first so that manager exists before the handlers are installed.
        SdkServerTest::SetUp();
        manager->setSuccessHanlder(
            [this](const std::shared_ptr<VLResult>& r) { note("global success", r->result_code); });
        manager->setFailureHanlder([this](const platform::Error& e) { note("global failure", e.code); });
        manager->setTokenErrorHanlder([this](const platform::Error& e) { note("token error", e.code); });
    }

    void note(const std::string& what, long long code) {
        // Once any callback runs off the main thread, offMain stays true for the rest of the test.
        if (!platform::isMainThread()) offMain = true;
        calls.push_back(what + " " + std::to_string(code));
    }

    // Posts and waits until a callback of the call itself ran.
    void post(const std::string& path, VLParameters parameters = {}) {
        // Resets done so that waiting on done waits for this call. calls is not cleared here;
        // tests clear it between cases.
        done = false;
        VLIOTTool::postWithURL(
            path, parameters,
            [this](const std::shared_ptr<VLResult>& r) {
                result = r;
                note("success", r->result_code);
                done = true;
            },
            [this](const platform::Error& e) {
                error = e;
                note("failure", e.code);
                done = true;
            });
    }

    void holdToken(double secondsLeft = 7200) {
        manager->setToken("0123456789abcdef0123456789abcdef");
        // secondsLeft is converted to milliseconds, so 599 gives an expiry 599000 ms from now.
        manager->setExpiresTime(platform::Clock::wallNow() +
                                std::chrono::milliseconds(static_cast<long long>(secondsLeft * 1000)));
    }

    std::vector<std::string> calls;
    bool done = false;
    bool offMain = false;
    std::shared_ptr<VLResult> result;
    std::optional<platform::Error> error;
};

TEST_F(PipelineTest, SuccessArrivesSignedAndRunsGlobalThenOwnBlockOnMain) {
    reply("/device/list", "0", {{"devices", {1, 2}}}, "ok");
    holdToken();
    // The empty token parameter is replaced with the held token on the wire.
    post("/device/list", {{"token", ""}, {"page", "1"}});
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    // The global success handler runs before the call's own block, both on the main thread.
    EXPECT_EQ(calls, (std::vector<std::string>{"global success 0", "success 0"}));
    EXPECT_FALSE(offMain);
    EXPECT_EQ(result->result_message, "ok");
    EXPECT_EQ(result->result_data["devices"].size(), 2u);
    auto sent = server->requests(api("/device/list"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].signatureValid, true);
    EXPECT_EQ(sent[0].form.at("token"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(sent[0].form.at("page"), "1");
    // company_id is added without being passed.
    EXPECT_EQ(sent[0].form.at("company_id"), "105B");
    auto type = sent[0].headers.find("Content-Type");
    ASSERT_NE(type, sent[0].headers.end());
    EXPECT_EQ(type->second, "application/x-www-form-urlencoded");
}

TEST_F(PipelineTest, OtherSuccessCodesAreSuccesses) {
    // Besides 0, these three result codes also count as success, with the same callback order.
    for (const char* code : {"30053", "30117", "30118"}) {
        reply("/x", code, {{"k", "v"}});
        calls.clear();
        post("/x");
        ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
        EXPECT_EQ(calls,
                  (std::vector<std::string>{"global success " + std::string(code), "success " + std::string(code)}));
    }
}

TEST_F(PipelineTest, ServerErrorCarriesMessageCodeAndObjectPayload) {
    reply("/user/login", "20007", {{"tries", 2}}, "帐号或密码错误");
    post("/user/login");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"global failure 20007", "failure 20007"}));
    // The domain is the result_message and userInfo is the result_data object.
    EXPECT_EQ(error->domain, "帐号或密码错误");
    EXPECT_EQ(error->userInfo, (nlohmann::json{{"tries", 2}}));
}

TEST_F(PipelineTest, TokenErrorCodesAlsoCallTheTokenHandlerLast) {
    for (const char* code : {"10012", "10013", "10002"}) {
        // These three codes also reach the token handler, after the own block. The reply carries
        // no data.
        reply("/x", code, nullptr, "token bad");
        calls.clear();
        post("/x");
        ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
        std::string c(code);
        EXPECT_EQ(calls, (std::vector<std::string>{"global failure " + c, "failure " + c, "token error " + c}));
    }
}

TEST_F(PipelineTest, MissingTokenFailsBeforeTheCallReturnsAndSendsNothing) {
    // With no token held, the call fails inside postWithURL, so done is already true when it
    // returns.
    post("/device/list", {{"token", ""}});
    EXPECT_TRUE(done) << "synchronous";
    EXPECT_EQ(calls, (std::vector<std::string>{"global failure 10002", "failure 10002", "token error 10002"}));
    EXPECT_EQ(error->domain, "need token");
    // Waits 0.2 s to show that no request goes out later either.
    platform::RunLoop::runFor(0.2);
    EXPECT_EQ(server->requestCount(), 0u);
}

TEST_F(PipelineTest, RepliesThatAreNoEnvelopeAreFailures) {
    // HTML, a bare array, a missing code, a non-numeric text code, a fractional number and an
    // empty body are all undecodable and fail with -1016, with no token handler.
    const std::vector<std::string> bodies = {
        "<html>oops</html>",     "[1,2]", "{\"result_message\":\"no code\"}", "{\"result_code\":\"abc\"}",
        "{\"result_code\":1.5}", "",
    };
    for (const auto& body : bodies) {
        server->on(api("/x"), [body](const testsupport::ReceivedRequest&) {
            return testsupport::HttpsReply{200, body};
        });
        calls.clear();
        post("/x");
        ASSERT_TRUE(testsupport::pumpUntil([&] { return done; })) << body;
        EXPECT_EQ(calls, (std::vector<std::string>{"global failure -1016", "failure -1016"})) << body;
    }
}

// A payload nested deeper than any reply of the API is refused whole, like a reply that is no
// envelope: nothing copies or prints it down the stack. One at the limit is read.
TEST_F(PipelineTest, DeeplyNestedRepliesAreRefusedAsUndecodable) {
    // Builds an envelope whose result_data is depth openers, the value 1 and depth closers. For
    // depth 2 with "[" it yields ..."result_data":[[1]]}.
    auto nested = [](const std::string& code, size_t depth, const char* open, const char* close) {
        std::string body = "{\"result_code\":\"" + code + "\",\"result_message\":\"m\",\"result_data\":";
        for (size_t i = 0; i < depth; ++i) body += open;
        body += "1";
        for (size_t i = 0; i < depth; ++i) body += close;
        return body + "}";
    };
    struct Case {
        std::string body;
        std::vector<std::string> calls;
    };
    // Payloads 100000 levels deep are refused whether built from objects or arrays. An object
    // payload one level below kMaxDepth decodes into the normal 20007 failure, while an array
    // payload of kMaxDepth levels is refused.
    const Case cases[] = {
        {nested("20007", 100000, "{\"a\":", "}"), {"global failure -1016", "failure -1016"}},
        {nested("0", 100000, "[", "]"), {"global failure -1016", "failure -1016"}},
        // The envelope is one level, so its payload may nest one level less than the limit.
        {nested("20007", VLJSONValue::kMaxDepth - 1, "{\"a\":", "}"), {"global failure 20007", "failure 20007"}},
        {nested("0", VLJSONValue::kMaxDepth, "[", "]"), {"global failure -1016", "failure -1016"}},
    };
    for (const auto& c : cases) {
        server->on(api("/deep"), [body = c.body](const testsupport::ReceivedRequest&) {
            return testsupport::HttpsReply{200, body};
        });
        calls.clear();
        post("/deep");
        ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
        // The message shows only the body's size, so a failure does not print 100000 levels.
        EXPECT_EQ(calls, c.calls) << c.body.size();
    }
}

// The literal is split after \x01 because a hex escape takes every following hex digit, so "\x01b"
// would be read as one character.
TEST_F(PipelineTest, ControlCharacterInsideATextIsRemovedBeforeDecoding) {
    std::string body =
        "{\"result_code\":\"0\",\"result_data\":\"a\x01"
        "b\"}";
    server->on(api("/x"), [body](const testsupport::ReceivedRequest&) { return testsupport::HttpsReply{200, body}; });
    post("/x");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->result_data, "ab");
    // A format character and a control character are dropped, while multibyte letters stay
    // untouched.
    EXPECT_EQ(VLIOTTool::removeUnescapedCharacter("x\xE2\x80\x8By\x7Fz"), "xyz") << "Cf and Cc";
    EXPECT_EQ(VLIOTTool::removeUnescapedCharacter("温度"), "温度");
}

TEST_F(PipelineTest, TransportFailuresCarryPlatformCodes) {
    server->on(api("/boom"), [](const testsupport::ReceivedRequest&) { return testsupport::HttpsReply{500, "{}"}; });
    post("/boom");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"global failure -1011", "failure -1011"}));
    // A non-2xx status fails with -1011, and its status code goes into userInfo.
    EXPECT_EQ(error->userInfo["statusCode"], 500);

    calls.clear();
    testsupport::ClosedPort closed;
    // A closed port yields -1004 while the network is reachable.
    post("https://" + closed.host() + "/v2.0/x");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"global failure -1004", "failure -1004"}));

    calls.clear();
    platform::Reachability::setProvider(std::make_shared<platform::FakeReachability>(
        platform::ReachabilityStatus::NotReachable, platform::DataNetworkType::None));
    // The same closed port yields -1009 once reachability reports no network, so reachability
    // decides the code.
    post("https://" + closed.host() + "/v2.0/x");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"global failure -1009", "failure -1009"}));
}

// A peer that takes the connection and then says nothing: the request ends at the configured
// time-out with the platform's time-out code.
TEST_F(PipelineTest, SilentServerEndsInATimeOut) {
    testsupport::SilentPeer silent;
    ::setenv("VELMORA_REQUEST_TIMEOUT", "1", 1);
    // A full URL goes to the silent peer as it stands. The one-second time-out set above ends it.
    post("https://127.0.0.1:" + std::to_string(silent.port()) + "/v2.0/x");
    // Waits up to 10 s, which is well beyond the one-second time-out.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return done; }, 10));
    ::unsetenv("VELMORA_REQUEST_TIMEOUT");
    EXPECT_EQ(calls, (std::vector<std::string>{"global failure -1001", "failure -1001"}));
}

// A control is what a person waits for after a tap: it ends at the control time-out, while requests
// beside it to the same silent peer (the paged device-data query, started first, among them) still
// wait for the longer one of every other request.
TEST_F(PipelineTest, AControlEndsAtItsOwnTimeOutWhileOtherRequestsWaitLonger) {
    testsupport::SilentPeer silent;
    ::setenv("VELMORA_REQUEST_TIMEOUT", "60", 1);
    ::setenv("VELMORA_CONTROL_TIMEOUT", "1", 1);
    std::string base = "https://127.0.0.1:" + std::to_string(silent.port()) + "/v2.0";
    // Held by the requests too: they may still end while the test is torn down.
    auto ended = std::make_shared<std::vector<std::string>>();
    // Starts the paged data query and the device list first. Neither is the control command, so
    // both get the 60 s time-out.
    for (const char* path : {"/data/control", "/device/list"}) {
        auto end = [ended, path] { ended->push_back(path); };
        VLIOTTool::postWithURL(
            base + path, VLParameters{}, [end](const std::shared_ptr<VLResult>&) { end(); },
            [end](const platform::Error&) { end(); });
    }
    // The sensor control command gets the one-second control time-out.
    post(base + "/sensor/control");
    EXPECT_TRUE(testsupport::pumpUntil([&] { return done; }, 20));
    ::unsetenv("VELMORA_REQUEST_TIMEOUT");
    ::unsetenv("VELMORA_CONTROL_TIMEOUT");
    EXPECT_EQ(calls, (std::vector<std::string>{"global failure -1001", "failure -1001"}));
    // When the control command times out, the other two requests are still waiting.
    EXPECT_EQ(*ended, std::vector<std::string>{}) << "the other requests wait for the request time-out";
}

TEST(RequestTimeoutSetting, AControlTakesWholeSecondsAboveZeroElseTenAndNeverMoreThanARequest) {
    // A valid control value is used unless it exceeds the request time-out, which caps it: 30 with
    // 20 gives 20. 0, non-numbers and empty give 10, and that default is capped too: 4 gives 4.
    const std::tuple<const char*, const char*, long> cases[] = {{"5", "60", 5}, {"0", "60", 10},  {"abc", "60", 10},
                                                                {"", "60", 10}, {"30", "20", 20}, {"", "4", 4}};
    for (auto [control, request, seconds] : cases) {
        ::setenv("VELMORA_CONTROL_TIMEOUT", control, 1);
        ::setenv("VELMORA_REQUEST_TIMEOUT", request, 1);
        EXPECT_EQ(VLServerSettings::controlTimeout(), seconds) << "'" << control << "' '" << request << "'";
    }
    ::unsetenv("VELMORA_CONTROL_TIMEOUT");
    ::unsetenv("VELMORA_REQUEST_TIMEOUT");
}

// The short bound is for the command a person waits for after a tap on a control screen (the sensor
// control); every other path, those that also end in "/control" included, may take a request's time.
TEST(RequestTimeoutSetting, OnlyTheControlScreensCommandTakesTheControlTimeOut) {
    ::setenv("VELMORA_CONTROL_TIMEOUT", "7", 1);
    ::setenv("VELMORA_REQUEST_TIMEOUT", "50", 1);
    // Only the path /sensor/control takes the control time-out, whatever its query or fragment.
    // Other paths ending in control, longer paths, and a query that merely mentions the control
    // path take the request time-out.
    const std::pair<const char*, long> urls[] = {
        {"https://h/v2.0/sensor/control", 7},
        {"https://h/v2.0/sensor/control?x=1", 7},
        {"https://h/v2.0/sensor/control#top", 7},
        {"https://h/v2.0/data/control", 50},  // the paged device-data query
        {"https://h/v2.0/data/control?page=2", 50},
        {"https://h/v2.0/smart/scene/control", 50},
        {"https://h/v2.0/smart/scene/control?x=1", 50},
        {"https://h/v2.0/dorvik/control", 50},
        {"https://h/v2.0/dorvik/pan/control", 50},
        {"https://h/v2.0/food/control", 50},
        {"https://h/v2.0/device/list", 50},
        {"https://h/v2.0/control/list", 50},
        {"https://h/v2.0/sensor/controls", 50},
        {"https://h/v2.0/sensor/control/list", 50},
        {"https://h/v2.0/sensor/control?next=/sensor/list", 7},
        {"https://h/v2.0/sensor/list?next=/sensor/control", 50},
    };
    for (auto [url, seconds] : urls) EXPECT_EQ(VLServerSettings::requestTimeoutFor(url), seconds) << url;
    ::unsetenv("VELMORA_CONTROL_TIMEOUT");
    ::unsetenv("VELMORA_REQUEST_TIMEOUT");
}

TEST(RequestTimeoutSetting, WholeSecondsAboveZeroElseSixty) {
    // 0, negatives, non-numbers, empty and 9999999 all fall back to 60.
    const std::pair<const char*, long> cases[] = {{"5", 5},    {"0", 60}, {"-3", 60},
                                                  {"abc", 60}, {"", 60},  {"9999999", 60}};
    for (auto [text, seconds] : cases) {
        ::setenv("VELMORA_REQUEST_TIMEOUT", text, 1);
        EXPECT_EQ(VLServerSettings::requestTimeout(), seconds) << "'" << text << "'";
    }
    ::unsetenv("VELMORA_REQUEST_TIMEOUT");
    // An unset variable also gives 60.
    EXPECT_EQ(VLServerSettings::requestTimeout(), 60);
}

TEST_F(PipelineTest, UntrustedServerFailsAndReceivesNothing) {
    testsupport::TestHttpsServer stranger;  // its own authority, which the SDK does not trust
    stranger.onJSON("/v2.0/x", {{"result_code", "0"}});
    holdToken();
    ::setenv("VELMORA_API_HOST_TEST", stranger.host().c_str(), 1);
    post("/x", {{"token", ""}});
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    // Failed verification yields -1202.
    EXPECT_EQ(calls, (std::vector<std::string>{"global failure -1202", "failure -1202"}));
    EXPECT_EQ(stranger.requestCount(), 0u) << "no request reached a server that failed verification";
}

TEST_F(PipelineTest, TokenGoesOnlyToTheApiOrigin) {
    holdToken();
    testsupport::TestHttpsServer other;
    ::setenv("VELMORA_CA_FILE", other.caFile().c_str(), 1);
    other.onJSON("/collect", {{"result_code", "0"}});
    post(other.baseURL() + "/collect", {{"token", ""}});
    // A token bound for another origin is refused synchronously with -1000.
    EXPECT_TRUE(done) << "refused at once";
    EXPECT_EQ(calls, (std::vector<std::string>{"global failure -1000", "failure -1000"}));
    platform::RunLoop::runFor(0.2);
    EXPECT_EQ(other.requestCount(), 0u);

    // Without the token the same full URL is used as it stands.
    calls.clear();
    post(other.baseURL() + "/collect");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"global success 0", "success 0"}));
    EXPECT_EQ(other.requests("/collect").size(), 1u);

    // A full URL on the API origin itself still gets the token.
    ::setenv("VELMORA_CA_FILE", server->caFile().c_str(), 1);
    reply("/y", "0");
    calls.clear();
    post(server->baseURL() + "/v2.0/y", {{"token", ""}});
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    // A full URL on the API origin is treated like a relative path and gets the token.
    EXPECT_EQ(server->requests(api("/y")).at(0).form.at("token"), "0123456789abcdef0123456789abcdef");
}

TEST_F(PipelineTest, TextResultCode10003StartsOneRefreshAndFails) {
    holdToken();
    // 10003 as text marks an expired token.
    reply("/x", "10003", nullptr, "token expired");
    reply("/user/refresh_token", "0", {{"access_token", "fedcba9876543210fedcba9876543210"}, {"expires_in", "7200"}});
    post("/x", {{"token", ""}});
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    // Index 1 is the call's own failure. The token handler must not run for 10003.
    EXPECT_EQ(calls.at(1), "failure 10003");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "token error 10003"), 0);
    // Waits for the single refresh to finish before its effects are checked.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !VLTokenRefresher::isRefreshing(); }));
    EXPECT_EQ(server->requests(api("/user/refresh_token")).size(), 1u);
    // The refresh reply's access_token replaces the held token.
    EXPECT_EQ(manager->token(), "fedcba9876543210fedcba9876543210");
}

TEST_F(PipelineTest, NumericResultCode10003IsAnOrdinaryFailure) {
    holdToken();
    // The same code as a JSON number is an ordinary failure and starts no refresh.
    server->onJSON(api("/x"), {{"result_code", 10003}});
    post("/x", {{"token", ""}});
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"global failure 10003", "failure 10003"}));
    EXPECT_FALSE(VLTokenRefresher::isRefreshing());
}

TEST_F(PipelineTest, FreshnessCheckStartsARefreshBelow600Seconds) {
    // A virtual clock keeps the 600 s and 599 s margins exact.
    platform::Clock::useVirtual();
    reply("/x", "0");
    reply("/user/refresh_token", "0", {{"access_token", "fedcba9876543210fedcba9876543210"}, {"expires_in", "7200"}});
    holdToken(600);
    post("/x", {{"token", ""}});
    // With exactly 600 s left, no refresh starts.
    EXPECT_FALSE(VLTokenRefresher::isRefreshing()) << "600 s left";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    holdToken(599);
    post("/x", {{"token", ""}});
    // With 599 s left, the refresh starts during postWithURL itself.
    EXPECT_TRUE(VLTokenRefresher::isRefreshing()) << "599 s left";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done && !VLTokenRefresher::isRefreshing(); }));
    // The request does not wait for the refresh; it uses the token held when it was made.
    EXPECT_EQ(server->requests(api("/x")).back().form.at("token"), "0123456789abcdef0123456789abcdef")
        << "the request went out with the current token";
    EXPECT_EQ(server->requests(api("/user/refresh_token")).size(), 1u);
}

TEST_F(PipelineTest, MultipartSendsFieldsThenFilesInOrder) {
    reply("/upload", "0");
    auto a =
        std::make_shared<VLFormData>(VLFormData{std::string("\xFF\xD8\x00\x01", 4), "avatar", "a.jpg", "image/jpeg"});
    auto b = std::make_shared<VLFormData>(VLFormData{"second", "image", "b.jpg", "image/jpeg"});
    done = false;
    VLIOTTool::postWithURL(
        "/upload", VLParameters{{"name", "x"}}, {a, b}, [this](const std::shared_ptr<VLResult>&) { done = true; },
        nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    auto sent = server->requests(api("/upload")).at(0);
    EXPECT_EQ(sent.signatureValid, true);
    EXPECT_EQ(sent.form.at("name"), "x");
    // The files arrive in the order given, after the form fields.
    ASSERT_EQ(sent.files.size(), 2u);
    EXPECT_EQ(sent.files[0].name, "avatar");
    EXPECT_EQ(sent.files[0].fileName, "a.jpg");
    EXPECT_EQ(sent.files[0].contentType, "image/jpeg");
    EXPECT_EQ(sent.files[0].content, std::string("\xFF\xD8\x00\x01", 4));
    EXPECT_EQ(sent.files[1].name, "image");
}

TEST_F(PipelineTest, AbsentBlocksAreSkippedAndGlobalHandlersStillRun) {
    reply("/x", "0");
    // Absent parameters and null blocks are allowed. The global success handler still runs and is
    // the only entry recorded.
    VLIOTTool::postWithURL("/x", std::nullopt, nullptr, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !calls.empty(); }));
    EXPECT_EQ(calls, (std::vector<std::string>{"global success 0"}));
}

}  // namespace
