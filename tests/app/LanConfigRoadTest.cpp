// The LAN provisioning screen on loopback against the simulated air cleaner's access point and the
// local cloud: the device takes the network, joins the broker, and the screen binds it to the
// signed-in account.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Classes/DeviceList/config/LHConfigVC.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "app/Linux/Identity.h"
#include "platform/Bundle.h"
#include "platform/RunLoop.h"
#include "sdk/API/VLAPI.h"
#include "tests/support/RoadTest.h"
#include "tests/support/ScreenHarness.h"
#include "tests/support/SdkSignIn.h"

namespace {

constexpr const char* kMobile = "13800000007";
constexpr const char* kPassword = "lan-pass-7";
constexpr const char* kDemo = "105B0000000000A7";
constexpr const char* kSpare = "105B0000000000B7";
constexpr const char* kSpareKey = "spare-device-key-7";

// Runs a real broker, local cloud and simulated device on loopback, then signs the SDK into an
// account that already owns kDemo.
class LanConfigRoadTest : public localcloudtest::RoadTest<testsupport::ScreenHarness> {
protected:
    LanConfigRoadTest() : RoadTest(programIdentity()) {}
    void SetUp() override {
        RoadTest::SetUp();
        peers.startBroker();
        peers.startCloud();
        peers.client().makeAccountWithDevice(kMobile, kPassword, kDemo, "demo-key-7");
        // kSpare is registered with the cloud but left unowned, so the screen's bind is the only
        // thing that adds it to the account.
        auto registered = peers.client().local("/device/register", {{"device_id", kSpare}, {"device_key", kSpareKey}});
        ASSERT_EQ(registered.value("result_code", ""), "0") << registered.dump();
        // The simulated device listens on this port as its access point; the variables below point
        // the screen at it.
        int softAp = testsupport::freeLoopbackPort();
        spare = peers.startDevice(kSpare, kSpareKey, true, softAp);
        peers.exportSdkEnvironment();
        ::setenv("VELMORA_SOFTAP_HOST", "127.0.0.1", 1);
        ::setenv("VELMORA_SOFTAP_PORT", std::to_string(softAp).c_str(), 1);
        VLAPI::initWithIsFormalServer(false, std::string("105B"), std::string(localcloudtest::kAppKey),
                                      std::string(localcloudtest::kAppSecret), std::string(localcloudtest::kAppKey),
                                      std::string(localcloudtest::kAppSecret));
        // The screen's bind request is made for this signed-in account.
        ASSERT_TRUE(localcloudtest::signInSdk(kMobile, kPassword)) << peers.logs();
    }
    // Index of the simulated device, used to read its log and what it decoded.
    size_t spare = 0;
};

TEST_F(LanConfigRoadTest, TheDeviceTakesTheNetworkAndIsBound) {
    auto below = std::make_shared<platform::ViewController>();
    auto navigation = std::make_shared<LHNavigationController>(std::make_shared<platform::ViewController>());
    show(navigation);
    navigation->pushViewController(below, false);
    auto config = std::make_shared<LHConfigVC>();
    // A non-ASCII SSID and password check that both reach the device intact.
    config->ssid = "家里的网络";
    config->password = "pässwörd-1";
    config->deviceID = std::string(kSpare);
    navigation->pushViewController(config, false);
    // Waits up to 20 s for the device to report that it decoded the message.
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return peers.deviceLog(spare).find("decoded softap") != std::string::npos; }, 20.0))
        << peers.deviceLog(spare);
    auto decoded = peers.decodedNetworks(spare);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].ssid, "家里的网络");
    // The device keeps only a SHA-256 digest of the password, so the test compares digests.
    EXPECT_EQ(decoded[0].passwordSha256, localcloudtest::passwordDigest("pässwörd-1"));
    // Bound once it is online; each step of 1.5 s asks again until then.
    for (int i = 0; i < 40 && !config->isFinished(); ++i) {
        advance(LHConfigVC::kInterval);
        testsupport::pumpUntil([&] { return config->isFinished(); }, 0.5);
    }
    ASSERT_TRUE(config->isFinished()) << peers.logs();
    EXPECT_EQ(hudMessage(), platform::LocalizedString("socket_add_success"));
    // Past the 2 s delayed return, the screen has popped back to below.
    advance(2.0);
    EXPECT_EQ(navigationStack().back(), below);
    // A fresh login shows the cloud itself now lists kSpare under the account, not only the
    // screen's HUD.
    auto token = peers.client().login(kMobile, kPassword);
    auto list = peers.client().post("/device/list", {{"token", token}}).dump();
    EXPECT_NE(list.find(kSpare), std::string::npos) << list;
}

}  // namespace
