// The "10003" check reads every reply from the API's own origin, whoever sent the request: the
// unsigned lookups (the store's, the SMNT parameters of discovery and of SmartLink 600 on its own)
// start the one token refresh when their host is the API's, and never when it is another.
#include <fstream>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "sdk/API/VLTokenRefresher.h"
#include "sdk/Account/VLToken.h"
#include "sdk/Config/VLSendSMNT.h"
#include "sdk/Config/VLSmartLink600.h"
#include "sdk/Tool/VLVersionCheck.h"
#include "tests/sdk_provisioning/ProvisioningFixture.h"

namespace {

using namespace provisioningtest;

class LookupTokenCheckTest : public ProvisioningFixture {
protected:
    void SetUp() override {
        ProvisioningFixture::SetUp();
        // Both servers are trusted: the API's and one elsewhere.
        caFile = dataRoot() + "/both-authorities.pem";
        std::ofstream(caFile) << *platform::Files::read(server->caFile()) << *platform::Files::read(other.caFile());
        ::setenv("VELMORA_CA_FILE", caFile.c_str(), 1);
        // On the production server, where the store lookup runs; its own start-up check stays off.
        ::setenv("VELMORA_API_HOST_PRODUCTION", server->host().c_str(), 1);
        VLAPIManager::installVersionCheck(nullptr);
        manager->setReleaseKey(kAppKey);
        manager->setReleaseSecret(kSecret);
        manager->setIsConnectFormalServer(true);
        auto token = VLToken::fromJSON({{"access_token", std::string(32, 'a')}, {"expires_in", "7200"}});
        VLToken::saveAsHeldToken(token);
        reply("/user/refresh_token", "0", {{"access_token", std::string(32, 'b')}, {"expires_in", "7200"}});
    }
    void TearDown() override {
        if (manager) manager->setIsConnectFormalServer(false);
        ::unsetenv("VELMORA_API_HOST_PRODUCTION");
        ::unsetenv("VELMORA_WEB_HOST_PRODUCTION");
        VLAPIManager::installVersionCheck([] { VLVersionCheck::checkAppVersionAndShowAlertViewResult(nullptr); });
        other.stop();
        ProvisioningFixture::TearDown();
    }

    testsupport::TestHttpsServer other;
    std::string caFile;
};

TEST_F(LookupTokenCheckTest, RepliesFromTheAPIsOriginAloneStartTheRefresh) {
    const nlohmann::json expired = {{"result_code", "10003"}, {"result_message", "token expired"}};
    struct Case {
        const char* lookup;
        const char* hostVariable;
        const char* path;
        std::function<void()> start;
    };
    std::shared_ptr<VLSendSMNT> discovery;
    std::shared_ptr<VLSmartLink600> link;
    const std::vector<Case> cases = {
        {"the store lookup", "VELMORA_APPSTORE_HOST", "/lookup",
         [] { VLVersionCheck::checkAppVersionAndShowAlertViewResult(nullptr); }},
        {"discovery's SMNT parameters", "VELMORA_WEB_HOST_PRODUCTION", "/connectpre.json",
         [&] { discovery = VLSendSMNT::make(); }},
        {"SmartLink 600's SMNT parameters", "VELMORA_WEB_HOST_PRODUCTION", "/connectpre.json",
         [&] {
             link = VLSmartLink600::make();
             link->start();
         }},
    };
    for (auto* host : {server.get(), &other}) {
        bool apiOrigin = host == server.get();
        for (const auto& c : cases) {
            std::string name = std::string(c.lookup) + (apiOrigin ? " at the API's origin" : " elsewhere");
            server->clearRequests();
            other.clearRequests();
            host->onJSON(c.path, expired);
            ::setenv(c.hostVariable, host->host().c_str(), 1);
            c.start();
            ASSERT_TRUE(testsupport::pumpUntil([&] { return !host->requests(c.path).empty(); })) << name;
            // The reply reaches the main queue, and a refresh it started ends.
            platform::RunLoop::runFor(0.3);
            ASSERT_TRUE(testsupport::pumpUntil([] { return !VLTokenRefresher::isRefreshing(); })) << name;
            if (discovery) discovery->stop();
            if (link) link->stop();
            discovery.reset();
            link.reset();
            EXPECT_EQ(server->requests(api("/user/refresh_token")).size(), apiOrigin ? 1u : 0u) << name;
        }
    }
}

}  // namespace
