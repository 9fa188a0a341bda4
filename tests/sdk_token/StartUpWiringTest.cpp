// The configuration reaches up the SDK's chain (the token file, the token refresh, the version check,
// the pipeline's "10003" check) through functions that its first use wires, and the SDK's start-up
// wires again. A caller that uses VLAPIManager, or asks for a refresh, before
// VLAPI::initWithIsFormalServer finds each of them working: each case is a process of its own, so
// what it does first is the SDK's first use.
#include "platform/Clock.h"
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLIOTTool.h"
#include "sdk/API/VLTokenRefresher.h"
#include "sdk/Account/VLAccount.h"
#include "sdk/Account/VLToken.h"
#include "tests/support/SdkServerTest.h"

namespace {

const char* kOld = "0123456789abcdef0123456789abcdef";
const char* kNew = "fedcba9876543210fedcba9876543210";

class StartUpWiringTest : public testsupport::SdkServerTest {
protected:
    // The server, and nothing of the SDK used yet.
    void SetUp() override {
        PlatformTest::SetUp();
        pointAtServer();
        ::setenv("VELMORA_APPSTORE_HOST", server->host().c_str(), 1);
        server->onJSON("/lookup", {{"resultCount", 0}, {"results", nlohmann::json::array()}});
        reply("/user/refresh_token", "0", {{"access_token", kNew}, {"expires_in", "7200"}});
        reply("/x", "10003");
    }

    // A token that runs out in `lifetime` seconds, in the token file only.
    static void storeToken(const char* lifetime = "7200") {
        VLToken::saveToken(VLToken::fromJSON({{"access_token", kOld}, {"expires_in", lifetime}}));
    }
    // A signed request answered "10003", sent and answered.
    void sendExpired() {
        size_t before = server->requests(api("/x")).size();
        VLIOTTool::postWithURL("/x", VLParameters{{"token", ""}}, nullptr, nullptr);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return server->requests(api("/x")).size() > before; }));
        platform::RunLoop::runFor(0.3);
        ASSERT_TRUE(testsupport::pumpUntil([] { return !VLTokenRefresher::isRefreshing(); }));
    }
    size_t refreshes() const { return server->requests(api("/user/refresh_token")).size(); }
    size_t lookups() const { return server->requests("/lookup").size(); }
    // The refresh ran to its end and its token is held.
    void expectRefreshedOnce() {
        ASSERT_TRUE(testsupport::pumpUntil([&] { return refreshes() == 1; }));
        ASSERT_TRUE(testsupport::pumpUntil([] { return !VLTokenRefresher::isRefreshing(); }));
        EXPECT_EQ(refreshes(), 1u);
        EXPECT_EQ(server->requests(api("/user/refresh_token")).at(0).form.at("token"), kOld);
        EXPECT_EQ(VLAPIManager::shareAPIManager()->token(), kNew);
    }
};

TEST_F(StartUpWiringTest, ChoosingTheProductionServerFirstStartsTheVersionCheck) {
    VLAPIManager::shareAPIManager()->setIsConnectFormalServer(true);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return lookups() == 1; }));
    VLAPIManager::shareAPIManager()->setIsConnectFormalServer(false);
    EXPECT_EQ(lookups(), 1u);
}

TEST_F(StartUpWiringTest, TheTokenAskedForFirstIsReadFromTheTokenFile) {
    storeToken();
    auto manager = VLAPIManager::shareAPIManager();
    EXPECT_EQ(manager->token(), kOld);
    ASSERT_TRUE(manager->expiresTime());
    EXPECT_GT(*manager->expiresTime(), platform::Clock::wallNow() + std::chrono::seconds(7000));
    EXPECT_EQ(VLAPI::token(), kOld);
}

TEST_F(StartUpWiringTest, ARefreshAskedForFirstIsSent) {
    storeToken();
    VLAccount::refreshToken();
    expectRefreshedOnce();
}

TEST_F(StartUpWiringTest, AFirstRequestOfATokenRunningOutStartsTheRefresh) {
    storeToken("100");
    reply("/x", "0");
    VLIOTTool::postWithURL("/x", VLParameters{{"token", ""}}, nullptr, nullptr);
    expectRefreshedOnce();
    // The request and the refresh beside it travel separately: either may reach the server first.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !server->requests(api("/x")).empty(); }));
    EXPECT_EQ(server->requests(api("/x")).at(0).form.at("token"), kOld);
}

TEST_F(StartUpWiringTest, AFirstReply10003StartsTheRefresh) {
    storeToken();
    sendExpired();
    expectRefreshedOnce();
}

// The start-up wires the same again: with it first, everything works as with any other first use.
TEST_F(StartUpWiringTest, TheStartUpWiresWhatTheConfigurationReachesUpTo) {
    startSDK();  // with no token stored (it would refresh a stored one itself)
    manager = VLAPIManager::shareAPIManager();
    storeToken("100");
    EXPECT_EQ(manager->token(), kOld) << "read from the token file";

    manager->checkToken();
    expectRefreshedOnce();
    // The new token has two hours: only the reply starts the next refresh.
    sendExpired();
    EXPECT_EQ(refreshes(), 2u);

    manager->setIsConnectFormalServer(true);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return lookups() == 1; }));
    manager->setIsConnectFormalServer(false);
}

}  // namespace
