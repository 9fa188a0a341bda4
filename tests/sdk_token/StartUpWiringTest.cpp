// The SDK's start-up wires the configuration to what lies above it in the chain. Before
// VLAPI::initWithIsFormalServer no token file is read, a token running out starts no refresh (the
// console says so, once), a reply "10003" starts none and the production server starts no version
// check; after it, each of them does.
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLIOTTool.h"
#include "sdk/API/VLTokenRefresher.h"
#include "sdk/Account/VLAccount.h"
#include "sdk/Account/VLToken.h"
#include "tests/support/SdkServerTest.h"

namespace {

const char* kOld = "0123456789abcdef0123456789abcdef";
const char* kNew = "fedcba9876543210fedcba9876543210";
const char* kUnwired = "no token refresh is wired";

class StartUpWiringTest : public testsupport::SdkServerTest {
protected:
    // The server, and no start-up yet.
    void SetUp() override {
        PlatformTest::SetUp();
        pointAtServer();
        ::setenv("VELMORA_APPSTORE_HOST", server->host().c_str(), 1);
        server->onJSON("/lookup", {{"resultCount", 0}, {"results", nlohmann::json::array()}});
        reply("/user/refresh_token", "0", {{"access_token", kNew}, {"expires_in", "7200"}});
        reply("/x", "10003");
    }

    // A token that runs out in 100 s, in the file and, as a sign-in leaves it, held by the manager.
    void holdToken() {
        auto token = VLToken::fromJSON({{"access_token", kOld}, {"expires_in", "100"}});
        VLToken::saveAsHeldToken(token);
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
};

TEST_F(StartUpWiringTest, TheStartUpWiresWhatTheConfigurationReachesUpTo) {
    testsupport::LogCapture log;
    VLToken::saveToken(VLToken::fromJSON({{"access_token", kOld}, {"expires_in", "100"}}));
    EXPECT_FALSE(manager->token()) << "the token file is read only once the start-up wired its reader";

    holdToken();
    manager->checkToken();
    sendExpired();
    manager->checkToken();
    EXPECT_EQ(refreshes(), 0u) << "neither a token running out nor a reply 10003 refreshes before the start-up";
    EXPECT_EQ(testsupport::occurrences(log.joined(), kUnwired), 1u) << log.joined();
    manager->setIsConnectFormalServer(true);
    platform::RunLoop::runFor(0.3);
    manager->setIsConnectFormalServer(false);
    EXPECT_EQ(lookups(), 0u);

    // The start-up, with no token stored (it would refresh a stored one itself).
    VLAccount::removeToken();
    startSDK();
    VLToken::saveToken(VLToken::fromJSON({{"access_token", kOld}, {"expires_in", "100"}}));
    EXPECT_EQ(manager->token(), kOld) << "read from the token file";

    manager->checkToken();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return refreshes() == 1; }));
    ASSERT_TRUE(testsupport::pumpUntil([] { return !VLTokenRefresher::isRefreshing(); }));
    EXPECT_EQ(manager->token(), kNew);
    // The new token has two hours: only the reply starts the next refresh.
    sendExpired();
    EXPECT_EQ(refreshes(), 2u);

    manager->setIsConnectFormalServer(true);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return lookups() == 1; }));
    manager->setIsConnectFormalServer(false);
    EXPECT_EQ(testsupport::occurrences(log.joined(), kUnwired), 1u);
}

}  // namespace
