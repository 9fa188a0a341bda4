// The whole sign-in road on loopback: the program launched with its own delegate and bundle, pointed
// at the local cloud and its broker with a simulated air cleaner online, signs in with the demo
// account from its sign-in screen, connects the push channel, remembers the home network and shows
// the device list screen; a control sent for the device comes back to it over the push channel.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Classes/DeviceList/LHDeviceListVC.h"
#include "app/Classes/Login/LHLoginViewController.h"
#include "app/Classes/Other/AppDelegate.h"
#include "app/Linux/Identity.h"
#include "sdk/Account/VLAccount.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Tool/VLDatabase.h"
#include "sdk/Tool/VLMqtt.h"
#include "tests/support/RoadTest.h"
#include "tests/support/ScreenHarness.h"

namespace {

constexpr const char* kMobile = "13800000000";
constexpr const char* kPassword = "demo-pass-1";
constexpr const char* kDevice = "105B0000000000A1";
constexpr const char* kDeviceKey = "demo-device-key";

class SignInRoadTest : public localcloudtest::RoadTest<testsupport::ScreenHarness> {
protected:
    SignInRoadTest() : RoadTest(programIdentity()) {}
    void SetUp() override {
        RoadTest::SetUp();
        peers.startRoad(kMobile, kPassword, kDevice, kDeviceKey);
    }
};

TEST_F(SignInRoadTest, DemoAccountSignsInFromTheSignInScreenAndReachesTheDeviceList) {
    auto delegate = std::make_shared<AppDelegate>();
    ASSERT_TRUE(launch(delegate));
    auto login = std::dynamic_pointer_cast<LHLoginViewController>(navigationStack().at(0));
    ASSERT_TRUE(login);
    window()->layoutIfNeeded();

    type(login->userNameField.lock(), kMobile);
    type(login->passwordField.lock(), kPassword);
    ASSERT_TRUE(tapText("Sign in"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return navigationStack().size() == 2; }, 20.0)) << peers.logs();
    EXPECT_TRUE(std::dynamic_pointer_cast<LHDeviceListVC>(navigationStack().at(1)));
    EXPECT_TRUE(showsText("My devices"));

    EXPECT_TRUE(VLAccount::haveToken());
    EXPECT_EQ(VLAccount::loadAccount()->account, kMobile);
    EXPECT_EQ(VLDatabase::getDefaultSSID(), "HomeNet");
    ASSERT_TRUE(testsupport::pumpUntil([] { return VLMqtt::isConnected(); }, 20.0)) << peers.logs();

    // The channel carries the device's status: a control sent through the cloud comes back as the
    // device's new status record.
    // Shared with the block: deliveries already queued may run after this test body.
    auto topics = std::make_shared<std::vector<std::string>>();
    VLMqtt::receiveMessage(
        [topics](const std::string& topic, const std::shared_ptr<VLHardwareCMD>&) { topics->push_back(topic); });
    auto token = VLAPIManager::shareAPIManager()->token().value_or("");
    auto reply = peers.client().post("/sensor/control", {{"token", token},
                                                         {"device_id", kDevice},
                                                         {"sensor_id", "01"},
                                                         {"sensor_type", "1"},
                                                         {"control_data", "{\"value\":\"1\"}"}});
    EXPECT_EQ(reply.value("result_code", ""), "0") << reply.dump();
    EXPECT_TRUE(testsupport::pumpUntil(
        [&] {
            for (const auto& t : *topics) {
                if (t.rfind(std::string("/") + kDevice + "/S00/", 0) == 0) return true;
            }
            return false;
        },
        20.0))
        << peers.logs();
    VLMqtt::receiveMessage(nullptr);
}

}  // namespace
