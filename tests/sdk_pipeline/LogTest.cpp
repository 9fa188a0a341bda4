// The SDK log: silent unless switched on, secrets masked, remote lines only with the remote switch.
#include "platform/Clock.h"
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLIOTTool.h"
#include "sdk/API/VLLog+Remote.h"
#include "sdk/Tool/VLLog.h"
#include "sdk/Tool/VLNetworking.h"
#include "tests/support/SdkServerTest.h"

namespace {

// Tests VLLog: it stays silent until isShowLog(true), redact masks the values of secret keys in
// JSON and query text, printed traffic hides tokens and one-time credentials while the sent form
// keeps them, and spliceUrlWithUrl joins parameters. Remote saveLog and getLogSwitch are gated by
// the manager's isNode flag. holdToken sets a 32-character token that is valid for two hours, so
// token-carrying calls go out and the log can be searched for that exact text.
class LogTest : public testsupport::SdkServerTest {
protected:
    void holdToken() {
        manager->setToken("0123456789abcdef0123456789abcdef");
        manager->setExpiresTime(platform::Clock::wallNow() + std::chrono::hours(2));
    }
};

TEST_F(LogTest, SilentUntilSwitchedOn) {
    testsupport::LogCapture log;
    // Logged before the switch is on, so the line must not appear.
    VLLog::log("hello %d", 1);
    reply("/x", "0");
    bool done = false;
    VLIOTTool::postWithURL(
        "/x", VLParameters{}, [&](const std::shared_ptr<VLResult>&) { done = true; }, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    // Neither the direct log call nor the request's own traffic printed anything.
    EXPECT_TRUE(log.lines().empty()) << log.joined();
    VLLog::isShowLog(true);
    VLLog::log("hello %d", 2);
    EXPECT_TRUE(log.contains("hello 2"));
}

TEST_F(LogTest, SecretsAreMaskedInWhatIsPrinted) {
    // The masked keys are access_token, refresh_token, sign, token, password, wifi_pwd, and
    // Password with a capital letter. Each value, up to its quote or the next &, becomes ***. A
    // number value becomes a quoted "***", an unterminated value is masked and closed, an empty
    // value after = is still masked, and app_key, user and expires_in stay.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"access_token":"abc123","expires_in":"7200"})", R"({"access_token":"***","expires_in":"7200"})"},
        {"https://h/v2.0/x?app_key=K&sign=ABCDEF&token=t0k&user=u",
         "https://h/v2.0/x?app_key=K&sign=***&token=***&user=u"},
        {"https://h/x?password=secret&wifi_pwd=home1234", "https://h/x?password=***&wifi_pwd=***"},
        {R"({"refresh_token" : "r", "Password": "p", "n": 1})",
         R"({"refresh_token" : "***", "Password": "***", "n": 1})"},
        {"nothing secret here", "nothing secret here"},
        {R"({"note":"token=abc","sign":12})", R"({"note":"token=***","sign":"***"})"},
        {R"({"token":"unterminated)", R"({"token":"***")"},
        {"password=", "password=***"},
        // A long secret is masked without exhausting the stack.
        {R"({"password":")" + std::string(200000, 'x') + R"("})", R"({"password":"***"})"},
    };
    // Each masked text must match exactly, so spacing around colons is kept as it was.
    for (const auto& [text, masked] : cases) EXPECT_EQ(VLLog::redact(text), masked);
}

TEST_F(LogTest, ResponsesArePrintedWithoutTheTokenAndTheWireKeepsIt) {
    VLLog::isShowLog(true);
    holdToken();
    reply("/user/refresh_token", "0", {{"access_token", "fedcba9876543210fedcba9876543210"}, {"expires_in", "7200"}});
    testsupport::LogCapture log;
    bool done = false;
    VLIOTTool::postWithURL(
        "/user/refresh_token", VLParameters{{"token", ""}}, [&](const std::shared_ptr<VLResult>&) { done = true; },
        nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    EXPECT_TRUE(log.contains("收到："));
    // The printed reply line carries the token masked as token=***.
    EXPECT_TRUE(log.contains("token=***"));
    // Neither the held token nor the newly issued one may appear anywhere in the log.
    EXPECT_EQ(log.joined().find("0123456789abcdef0123456789abcdef"), std::string::npos);
    EXPECT_EQ(log.joined().find("fedcba9876543210fedcba9876543210"), std::string::npos);
    // The wire still receives the real held token.
    EXPECT_EQ(server->requests(api("/user/refresh_token")).at(0).form.at("token"), "0123456789abcdef0123456789abcdef");
}

// The SMS code and its ticket sign a person in once: with the debug log on they are masked like
// the other secrets, in the request printed and in any reply that carries them.
TEST_F(LogTest, OneTimeSignInCredentialsAreMasked) {
    VLLog::isShowLog(true);
    // The reply is a failure and echoes the ticket, so the masking of replies is tested as well as
    // that of requests.
    reply("/user/login_fast", "20011", {{"ticket", "T-4711"}}, "wrong code");
    testsupport::LogCapture log;
    bool done = false;
    VLAPI::userLoginFastWithMobile(std::string("13800000000"), std::string("583920"), std::string("86"),
                                   std::string("T-4711"), nullptr, [&](const platform::Error&) { done = true; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    EXPECT_TRUE(log.contains("valid_code=***")) << log.joined();
    EXPECT_TRUE(log.contains("ticket=***"));
    EXPECT_EQ(log.joined().find("583920"), std::string::npos) << log.joined();
    EXPECT_EQ(log.joined().find("T-4711"), std::string::npos) << log.joined();
    // redact masks ticket and valid_code in JSON too, not only in query-style text.
    EXPECT_EQ(VLLog::redact(R"({"ticket":"T-4711","valid_code":"583920"})"), R"({"ticket":"***","valid_code":"***"})");
    auto sent = server->requests(api("/user/login_fast")).at(0).form;
    // Masking affects only what is printed; the server receives the code unchanged.
    EXPECT_EQ(sent.at("valid_code"), "583920") << "the wire keeps them";
}

TEST_F(LogTest, SpliceIsUnescapedInKeyOrder) {
    // An empty map still leaves the trailing "?".
    EXPECT_EQ(VLNetworking::spliceUrlWithUrl("https://h/x", {}), "https://h/x?");
    // Parameters are joined sorted by key, a before b, with no percent-encoding: "&" and the space
    // are copied as they are.
    EXPECT_EQ(VLNetworking::spliceUrlWithUrl("https://h/x", {{"b", "2 3"}, {"a", "&"}}), "https://h/x?a=&&b=2 3");
}

TEST_F(LogTest, SaveLogSendsOnlyWithTheRemoteSwitch) {
    reply("/appnode/save", "0");
    // isNode is off, so nothing may be sent.
    VLLog::saveLog("first");
    platform::RunLoop::runFor(0.2);
    EXPECT_EQ(server->requestCount(), 0u);

    manager->setIsNode(true);
    // "%@" must arrive unchanged, so the log text is sent as it is.
    VLLog::saveLog("50%@ done");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server->requestCount() == 1; }));
    auto sent = server->requests(api("/appnode/save")).at(0);
    EXPECT_EQ(sent.form.at("log"), "50%@ done");
    // No token is held yet, so the upload carries no token field.
    EXPECT_FALSE(sent.form.count("token"));
    EXPECT_EQ(sent.signatureValid, true);

    holdToken();
    VLLog::saveLog("with token=abc");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server->requestCount() == 2; }));
    sent = server->requests(api("/appnode/save")).at(1);
    EXPECT_EQ(sent.form.at("token"), "0123456789abcdef0123456789abcdef");
    // Once a token is held it is attached, and the log text is redacted before upload.
    EXPECT_EQ(sent.form.at("log"), "with token=***") << "secrets in log lines are not uploaded";
}

TEST_F(LogTest, LogSwitchFollowsTheReplyCode) {
    const std::vector<std::pair<std::string, bool>> cases = {{"0", true}, {"30053", false}, {"20001", false}};
    // Code 0 answers true and turns isNode on, while 30053 and 20001 answer false and turn it off.
    // Setting isNode to the opposite first shows that the reply decides the result, not the
    // earlier state.
    for (const auto& [code, on] : cases) {
        reply("/appnode/switch", code);
        manager->setIsNode(!on);
        std::optional<bool> answer;
        VLLog::getLogSwitch([&](bool value) { answer = value; });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return answer.has_value(); })) << code;
        EXPECT_EQ(*answer, on) << code;
        EXPECT_EQ(manager->isNode(), on) << code;
    }
    // A request is still sent with no block, so the count reaches four: three from the loop and
    // this one.
    VLLog::getLogSwitch(nullptr);  // an absent block is skipped
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server->requestCount() == 4; }));
    // The switch query never carries a token.
    EXPECT_FALSE(server->requests().back().form.count("token"));
}

}  // namespace
