// Who starts a token refresh, and what a refresh reply does to the stored token.
#include "platform/Clock.h"
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLIOTTool.h"
#include "sdk/API/VLTokenRefresher.h"
#include "sdk/Account/VLAccount.h"
#include "sdk/Account/VLToken.h"
#include "tests/support/SdkServerTest.h"

namespace {

// kOld is held before each case, kNew comes from refresh replies and kSignIn from sign-ins, so
// each assertion can tell which source the held token came from.
const char* kOld = "0123456789abcdef0123456789abcdef";
const char* kNew = "fedcba9876543210fedcba9876543210";
const char* kSignIn = "aaaaaaaabbbbbbbbccccccccdddddddd";

// An operation that signs in: the path it asks, the code of a reply that signs in, and the call,
// which calls `done` once it has signed in.
struct SignInWay {
    const char* path;
    const char* code;
    // Must call done only once the sign-in has succeeded; the test waits for that before it starts
    // counting requests.
    std::function<void(VLVoidBlock done)> start;
};

const SignInWay kPasswordSignIn = {"/user/login", "0", [](VLVoidBlock done) {
                                       VLAPI::userLoginWithAccount(std::string("user"), std::string("pw"), std::nullopt,
                                                                   std::move(done), nullptr);
                                   }};
const SignInWay kFastSignIn = {"/user/login_fast", "0", [](VLVoidBlock done) {
                                   VLAPI::userLoginFastWithMobile(std::string("138"), std::string("1"), std::nullopt,
                                                                  std::string("T"), std::move(done), nullptr);
                               }};
const SignInWay kProviderRegistration = {"/thirdparty/register", "0", [](VLVoidBlock done) {
                                             VLAPI::thirdpartyRegisterWithThirdpartyType(
                                                 2, std::string("open"), std::string("138"), std::string("1"),
                                                 std::string("T"), std::nullopt, std::nullopt, std::string("pw"),
                                                 std::move(done), nullptr);
                                         }};
const SignInWay kProviderBind = {"/thirdparty/bind/exist", "0", [](VLVoidBlock done) {
                                     VLAPI::thirdpartyBindWithThirdpartyType(2, std::string("open"), std::string("a"),
                                                                             std::string("pw"), std::move(done),
                                                                             nullptr);
                                 }};
// A known identity's check signs it in.
const SignInWay kProviderCheck = {"/thirdparty/check", "30118", [](VLVoidBlock done) {
                                      // done runs only when the check reports the identity as
                                      // known, which the reply code 30118 gives here; otherwise
                                      // the wait for the sign-in would time out.
                                      VLAPI::thirdpartyCheckWithThirdpartyType(
                                          2, std::string("open"),
                                          [done](bool known) {
                                              if (known) done();
                                          },
                                          nullptr);
                                  }};

class TokenRefreshTest : public testsupport::SdkServerTest {
protected:
    void SetUp() override {
        SdkServerTest::SetUp();
        // A virtual clock keeps expiries exact, so a 3600 s lifetime reads as exactly 3600 later.
        // Every test starts with kOld two hours from expiry.
        platform::Clock::useVirtual();
        storeToken(kOld, 7200);
    }

    // Writes the token both to the token file, with a password the refresh must carry over, and
    // into the manager's memory. This way each case starts from the same state whatever the last
    // case left.
    static void storeToken(const std::string& access, long long lifetime) {
        auto token = VLToken::fromJSON({{"access_token", access}, {"expires_in", std::to_string(lifetime)}});
        token->password = "mqtt-pw";
        VLToken::saveToken(token);
        auto manager = VLAPIManager::shareAPIManager();
        manager->setToken(access);
        manager->setExpiresTime(token->expiresTime);
    }

    void waitForRefreshToEnd() {
        ASSERT_TRUE(testsupport::pumpUntil([] { return !VLTokenRefresher::isRefreshing(); }));
        // After the refresher reports idle, a short run lets callbacks queued at the refresh's end
        // be delivered before the next check.
        platform::RunLoop::runFor(0.05);
    }

    size_t refreshes() const { return server->requests(api("/user/refresh_token")).size(); }

    // Signs in `way`, answered with the sign-in data `data`, then sends three requests that carry the
    // token, each after the last and any refresh it started have ended; counts from the sign-in on.
    void signInThenSendThree(const std::string& label, const nlohmann::json& data,
                             const SignInWay& way = kPasswordSignIn) {
        reply(way.path, way.code, data);
        bool signedIn = false;
        way.start([&] { signedIn = true; });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return signedIn; })) << label;
        // Clearing here makes the counts start after the sign-in, so its own request is not
        // counted.
        server->clearRequests();
        for (int request = 0; request < 3; ++request) {
            bool answered = false;
            VLIOTTool::postWithURL(
                "/x", VLParameters{{"token", ""}}, [&](const std::shared_ptr<VLResult>&) { answered = true; },
                [&](const platform::Error&) { answered = true; });
            // Each request waits for its answer and for any refresh it started. A token that
            // triggered a refresh on every request would then show up as up to three refreshes.
            ASSERT_TRUE(testsupport::pumpUntil([&] { return answered; })) << label;
            waitForRefreshToEnd();
        }
    }
};

TEST_F(TokenRefreshTest, EachTriggerRefreshesOnceAndStoresTheNewToken) {
    struct Trigger {
        const char* name;
        std::function<void()> start;
    };
    const std::vector<Trigger> triggers = {
        {"freshness check under 600 s",
         [] {
             auto m = VLAPIManager::shareAPIManager();
             // 599 s is just under the 600 s limit named above, so the next request's freshness
             // check starts a refresh.
             m->setExpiresTime(platform::Clock::wallNow() + std::chrono::seconds(599));
             VLIOTTool::postWithURL("/x", VLParameters{{"token", ""}}, nullptr, nullptr);
         }},
        {"a reply with the text 10003",
         [this] {
             reply("/x", "10003");
             VLIOTTool::postWithURL("/x", VLParameters{{"token", ""}}, nullptr, nullptr);
         }},
        {"the account's refresh", [] { VLAccount::refreshToken(); }},
        {"the refresh operation", [] { VLAPI::userRefreshTokenSuccess(nullptr, nullptr); }},
    };
    // The refresh reply grants 3600 s. Every trigger must end with one refresh signed with kOld,
    // that exact expiry, and the stored password unchanged.
    reply("/user/refresh_token", "0", {{"access_token", kNew}, {"expires_in", "3600"}});
    for (const auto& trigger : triggers) {
        reply("/x", "0");
        // Reset for each trigger so that each one starts from kOld with two hours left.
        storeToken(kOld, 7200);
        server->clearRequests();
        trigger.start();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return refreshes() == 1; })) << trigger.name;
        waitForRefreshToEnd();
        EXPECT_EQ(refreshes(), 1u) << trigger.name;
        auto sent = server->requests(api("/user/refresh_token")).at(0);
        EXPECT_EQ(sent.form.at("token"), kOld) << trigger.name;
        EXPECT_EQ(sent.signatureValid, true) << trigger.name;
        auto stored = VLToken::loadToken();
        EXPECT_EQ(stored->access_token, kNew) << trigger.name;
        EXPECT_EQ(stored->password, "mqtt-pw") << trigger.name << ": the password is carried over";
        EXPECT_EQ(manager->token(), kNew) << trigger.name;
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(*manager->expiresTime() - platform::Clock::wallNow())
                      .count(),
                  3600)
            << trigger.name;
    }
}

TEST_F(TokenRefreshTest, RepliesThatMustNotReplaceTheStoredToken) {
    struct Case {
        const char* name;
        nlohmann::json body;
        bool signInMeanwhile;
        bool reportsSuccess;
        const char* storedAfter;
    };
    // The first five replies carry no usable token or report a failure: they keep kOld and report
    // failure. In the last, a sign-in lands while the refresh is pending; the refresh reports
    // success but must not overwrite the sign-in's token.
    const std::vector<Case> cases = {
        {"success without access_token",
         {{"result_code", "0"}, {"result_data", {{"expires_in", "60"}}}},
         false,
         false,
         kOld},
        {"success with an empty access_token",
         {{"result_code", "0"}, {"result_data", {{"access_token", ""}, {"expires_in", "60"}}}},
         false,
         false,
         kOld},
        {"success with a non-text access_token",
         {{"result_code", "0"}, {"result_data", {{"access_token", {1}}}}},
         false,
         false,
         kOld},
        {"server failure", {{"result_code", "10012"}, {"result_message", "bad"}}, false, false, kOld},
        {"own 10003 reply", {{"result_code", "10003"}}, false, false, kOld},
        {"reply after a new sign-in",
         {{"result_code", "0"}, {"result_data", {{"access_token", kNew}, {"expires_in", "60"}}}},
         true,
         true,
         kSignIn},
    };
    for (const auto& c : cases) {
        storeToken(kOld, 7200);
        server->clearRequests();
        server->onJSON(api("/user/refresh_token"), c.body);
        std::optional<bool> succeeded;
        VLAPI::userRefreshTokenSuccess([&] { succeeded = true; }, [&](const platform::Error&) { succeeded = false; });
        // Runs right after the refresh is sent and before any pumping, so the new sign-in is
        // stored while the reply is still pending.
        if (c.signInMeanwhile) storeToken(kSignIn, 7200);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return succeeded.has_value(); })) << c.name;
        waitForRefreshToEnd();
        EXPECT_EQ(*succeeded, c.reportsSuccess) << c.name;
        // Even a 10003 reply to the refresh itself must not start another refresh.
        EXPECT_EQ(refreshes(), 1u) << c.name << ": never a second refresh";
        EXPECT_EQ(VLToken::loadToken()->access_token, c.storedAfter) << c.name;
        EXPECT_EQ(manager->token(), c.storedAfter) << c.name;
    }
}

TEST_F(TokenRefreshTest, OneRefreshAtATimeAndEveryCallerHearsItsOutcome) {
    reply("/user/refresh_token", "0", {{"access_token", kNew}, {"expires_in", "3600"}});
    int successes = 0;
    VLAPI::userRefreshTokenSuccess([&] { ++successes; }, nullptr);
    VLAPI::userRefreshTokenSuccess([&] { ++successes; }, nullptr);
    VLAccount::refreshToken();
    manager->checkToken();  // with a stored expiry far ahead: nothing
    // An expiry of now makes the next check want a refresh. Two operations, the account's refresh
    // and that check together make one server request, and both success blocks run.
    manager->setExpiresTime(platform::Clock::wallNow());
    manager->checkToken();  // joins the running refresh
    ASSERT_TRUE(testsupport::pumpUntil([&] { return successes == 2; }));
    waitForRefreshToEnd();
    EXPECT_EQ(refreshes(), 1u);
}

TEST_F(TokenRefreshTest, GlobalHandlersSeeTheRefreshLikeAnyRequest) {
    std::vector<std::string> calls;
    manager->setFailureHanlder(
        [&](const platform::Error& e) { calls.push_back("global failure " + std::to_string(e.code)); });
    manager->setTokenErrorHanlder(
        [&](const platform::Error& e) { calls.push_back("token error " + std::to_string(e.code)); });
    reply("/user/refresh_token", "10013", nullptr, "expired");
    bool failed = false;
    VLAPI::userRefreshTokenSuccess(nullptr, [&](const platform::Error& e) {
        calls.push_back("failure " + std::to_string(e.code));
        failed = true;
    });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return failed; }));
    // The refresh's reply goes through the same handling as any request. For 10013 the global
    // failure handler runs first, then the caller's block, then the token-error handler.
    EXPECT_EQ(calls, (std::vector<std::string>{"global failure 10013", "failure 10013", "token error 10013"}));
}

// The lifetime a sign-in brings sets the expiry whatever form the number takes; a token whose
// lifetime is unknown is refreshed once, not before every request, even when the refresh brings
// no lifetime either.
TEST_F(TokenRefreshTest, ThreeRequestsAfterASignInRefreshAtMostOnce) {
    struct Case {
        const char* lifetime;
        nlohmann::json data;
        size_t refreshes;
    };
    const std::vector<Case> cases = {
        {"7200", {{"access_token", kSignIn}, {"expires_in", 7200}}, 0},
        {"7200.0", {{"access_token", kSignIn}, {"expires_in", 7200.0}}, 0},
        {"7.2e3", {{"access_token", kSignIn}, {"expires_in", 7.2e3}}, 0},
        {"the text 7200", {{"access_token", kSignIn}, {"expires_in", "7200"}}, 0},
        {"the text 7200.0", {{"access_token", kSignIn}, {"expires_in", "7200.0"}}, 0},
        {"none", {{"access_token", kSignIn}}, 1},
        {"a text without a number", {{"access_token", kSignIn}, {"expires_in", "soon"}}, 1},
        {"a boolean", {{"access_token", kSignIn}, {"expires_in", true}}, 1},
    };
    // The refresh reply has no expires_in, so the token it brings is of unknown lifetime too. A
    // count of 1 in the last three cases shows that this starts no further refresh.
    reply("/user/refresh_token", "0", {{"access_token", kNew}});
    reply("/x", "0");
    for (const auto& c : cases) {
        // Signing out before each case makes every sign-in a new one.
        VLAccount::removeAccount();
        ASSERT_NO_FATAL_FAILURE(signInThenSendThree(c.lifetime, c.data));
        EXPECT_EQ(refreshes(), c.refreshes) << c.lifetime;
        EXPECT_EQ(server->requests(api("/x")).size(), 3u) << c.lifetime;
    }
}

// Every sign-in without a sign-out between is a new one, whichever operation signs in and whatever
// token the cloud hands it: one of unknown lifetime is refreshed once again, even when it is the
// token already held (the one the last refresh brought); its own refresh, which brings no lifetime
// either, starts no further one.
TEST_F(TokenRefreshTest, EverySignInsTokenOfUnknownLifetimeIsRefreshedOnce) {
    const char* kSecondSignIn = "11111111222222223333333344444444";
    struct SignIn {
        const char* name;
        const SignInWay& way;
        const char* issued;
    };
    // In this order: from the fourth on the cloud answers with the token held since the last refresh.
    const std::vector<SignIn> signIns = {
        {"a first token", kPasswordSignIn, kSignIn},
        {"another token", kPasswordSignIn, kSecondSignIn},
        {"an earlier sign-in's token", kPasswordSignIn, kSignIn},
        {"the token the last refresh brought", kPasswordSignIn, kNew},
        {"a fast sign-in with the held token", kFastSignIn, kNew},
        {"a provider's registration with the held token", kProviderRegistration, kNew},
        {"a provider's bind with the held token", kProviderBind, kNew},
        {"a provider's check of a known identity with the held token", kProviderCheck, kNew},
    };
    reply("/user/refresh_token", "0", {{"access_token", kNew}});
    reply("/x", "0");
    // Signs out only once: the sign-ins below follow one another with no sign-out between, yet
    // each must still count as new.
    VLAccount::removeAccount();
    for (const auto& signIn : signIns) {
        ASSERT_NO_FATAL_FAILURE(signInThenSendThree(signIn.name, {{"access_token", signIn.issued}}, signIn.way));
        EXPECT_EQ(refreshes(), 1u) << signIn.name;
        // Guards the at(0) call, so a missing refresh fails only the expectation above instead of
        // throwing.
        if (refreshes() > 0) {
            EXPECT_EQ(server->requests(api("/user/refresh_token")).at(0).form.at("token"), signIn.issued)
                << signIn.name;
        }
        // After each round the held token is kNew, the one the refresh brought.
        EXPECT_EQ(manager->token(), kNew) << signIn.name;
    }
}

}  // namespace
