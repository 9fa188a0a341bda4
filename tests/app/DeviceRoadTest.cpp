// The device road on loopback: the program launched with its own delegate against the local cloud,
// its broker and simulated air cleaners. Signed in, the demo device shows online and goes offline
// when its simulator stops; the spare device is added through its soft-AP listener and bound;
// rename and remove reach the cloud; an opened device fills the current-device record, which
// follows the device's status; after sign-out another account hears only its own devices.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Classes/DeviceList/LHDeviceListVC.h"
#include "app/Classes/DeviceList/config/LHConfigDeviceVC.h"
#include "app/Classes/DeviceList/config/LHInputWiFiVC.h"
#include "app/Classes/Login/LHLoginViewController.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHMaincontrollerVC.h"
#include "app/Classes/Main/LHOnlineRecord.h"
#include "app/Classes/Other/AppDelegate.h"
#include "app/Linux/Identity.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Tool/VLMqtt.h"
#include "tests/support/RoadTest.h"
#include "tests/support/ScreenHarness.h"

namespace {

constexpr const char* kMobile = "13800000000";
constexpr const char* kPassword = "demo-pass-1";
constexpr const char* kDemo = "105B0000000000A1";
constexpr const char* kDemoKey = "demo-device-key";
constexpr const char* kSpare = "105B0000000000B2";
constexpr const char* kSpareKey = "spare-device-key";
constexpr const char* kOtherMobile = "13900000000";
constexpr const char* kOtherPassword = "other-pass-2";
constexpr const char* kOther = "105B0000000000C3";
constexpr const char* kOtherKey = "other-device-key";

class DeviceRoadTest : public localcloudtest::RoadTest<testsupport::ScreenHarness> {
protected:
    DeviceRoadTest() : RoadTest(programIdentity()) {}
    void SetUp() override {
        RoadTest::SetUp();
        peers.startBroker();
        peers.startCloud();
        peers.client().makeAccountWithDevice(kMobile, kPassword, kDemo, kDemoKey);
        peers.client().makeAccountWithDevice(kOtherMobile, kOtherPassword, kOther, kOtherKey);
        auto registered = peers.client().local("/device/register", {{"device_id", kSpare}, {"device_key", kSpareKey}});
        ASSERT_EQ(registered.value("result_code", ""), "0") << registered.dump();
        demo = peers.startDevice(kDemo, kDemoKey);
        other = peers.startDevice(kOther, kOtherKey);
        softAp = testsupport::freeLoopbackPort();
        peers.startDevice(kSpare, kSpareKey, true, softAp);

        peers.exportSdkEnvironment();
        ::setenv("VELMORA_SOFTAP_HOST", "127.0.0.1", 1);
        ::setenv("VELMORA_SOFTAP_PORT", std::to_string(softAp).c_str(), 1);
    }

    bool until(const std::function<bool()>& condition, double seconds = 20.0) {
        return testsupport::pumpUntil(condition, seconds);
    }
    void signIn(const std::string& mobile, const std::string& password) {
        auto login = std::dynamic_pointer_cast<LHLoginViewController>(navigationStack().at(0));
        ASSERT_TRUE(login);
        window()->layoutIfNeeded();
        login->userNameField.lock()->setText(std::nullopt);
        login->passwordField.lock()->setText(std::nullopt);
        type(login->userNameField.lock(), mobile);
        type(login->passwordField.lock(), password);
        ASSERT_TRUE(tapText("Sign in"));
        ASSERT_TRUE(until([&] { return navigationStack().size() == 2; })) << peers.logs();
        list = std::dynamic_pointer_cast<LHDeviceListVC>(navigationStack().at(1));
        ASSERT_TRUE(list);
    }
    // The rows as (name, online mark).
    std::vector<std::vector<std::string>> rows() { return visibleRowTexts(list->tableView.lock()); }
    bool rowsAre(const std::vector<std::vector<std::string>>& expected) { return rows() == expected; }
    // No list request of the screen's is still out: a reply reloads the rows and closes a swipe.
    bool listSettled() { return !list->tableView.lock()->refreshHeader()->isRefreshing(); }
    bool rowAction(long row, const std::string& title) {
        auto table = list->tableView.lock();
        if (!swipeRow(table, {0, row})) return false;
        for (auto& b : table->cellForRowAtIndexPath({0, row})->editActionButtons()) {
            if (b->currentTitle() == title) return tap(b);
        }
        return false;
    }
    std::shared_ptr<platform::TextField> alertField() {
        std::shared_ptr<platform::TextField> field;
        std::function<void(const std::shared_ptr<platform::View>&)> find =
            [&](const std::shared_ptr<platform::View>& v) {
                if (auto panel = std::dynamic_pointer_cast<platform::AlertPanel>(v)) {
                    for (auto& f : panel->textFields()) field = f;
                }
                for (auto& s : v->subviews()) find(s);
            };
        find(window());
        return field;
    }
    // The devices the cloud lists for an account.
    std::vector<std::string> cloudDevices(const std::string& mobile, const std::string& password) {
        auto token = peers.client().login(mobile, password);
        auto reply = peers.client().post("/device/list", {{"token", token}});
        std::vector<std::string> out;
        for (auto& group : reply.value("result_data", nlohmann::json::array())) {
            for (auto& d : group.value("devices", nlohmann::json::array())) {
                out.push_back(d.value("id", "") + " " + d.value("title", ""));
            }
        }
        return out;
    }
    void control(const std::string& value) {
        auto token = peers.client().login(kMobile, kPassword);
        auto reply = peers.client().post("/sensor/control", {{"token", token},
                                                             {"device_id", kDemo},
                                                             {"sensor_id", "01"},
                                                             {"sensor_type", "1"},
                                                             {"control_data", "{\"value\":\"" + value + "\"}"}});
        EXPECT_EQ(reply.value("result_code", ""), "0") << reply.dump();
    }

    std::size_t demo = 0, other = 0;
    int softAp = 0;
    std::shared_ptr<LHDeviceListVC> list;
};

TEST_F(DeviceRoadTest, AddRenameOpenRemoveAndAnotherAccount) {
    ASSERT_TRUE(launch(std::make_shared<AppDelegate>()));
    signIn(kMobile, kPassword);
    ASSERT_TRUE(until([] { return VLMqtt::isConnected(); })) << peers.logs();
    ASSERT_TRUE(until([&] { return rowsAre({{"105B0000A1", "Online"}}); })) << peers.logs();

    // The demo device's simulator stops: its row goes offline, and comes back with it.
    peers.stopProcess(demo);
    ASSERT_TRUE(until([&] { return rowsAre({{"105B0000A1", "Offline"}}); })) << peers.logs();
    demo = peers.startDevice(kDemo, kDemoKey);
    ASSERT_TRUE(until([&] { return rowsAre({{"105B0000A1", "Online"}}); })) << peers.logs();

    // The spare device, added through its own access point (once the overlay has gone).
    advance(1.1);
    ASSERT_TRUE(tap(list->navigationItem()->rightBarButtonItem()->barView(platform::Color::whiteColor())));
    auto wifiScreen = std::dynamic_pointer_cast<LHInputWiFiVC>(navigationStack().back());
    ASSERT_TRUE(wifiScreen);
    EXPECT_FALSE(wifiScreen->showView->isHidden());
    wifi->setSSID(std::string("TOLVANE_B2"));
    platform::NotificationCenter::defaultCenter()->post("refreshView");
    EXPECT_TRUE(wifiScreen->showView->isHidden());
    EXPECT_EQ(wifiScreen->ssidField.lock()->text(), "HomeNet");
    type(wifiScreen->setpwField.lock(), "home-wifi-pw");
    ASSERT_TRUE(tapText("Connect"));
    auto config = std::dynamic_pointer_cast<LHConfigDeviceVC>(navigationStack().back());
    ASSERT_TRUE(config);
    // Back on the home network once the device has it, as a phone goes back to it.
    wifi->setSSID(std::string("HomeNet"));
    bool back = false;
    for (int second = 0; second < 60 && !back; ++second) {
        if (config->apconfig) config->apconfig->queue()->sync([] {});
        advance(second == 0 ? 0 : 1);
        back = until([&] { return navigationStack().size() == 2; }, 0.5);
    }
    ASSERT_TRUE(back) << peers.logs();
    EXPECT_EQ(config->configshareLabel.lock()->text(), "The device has been added");
    ASSERT_TRUE(until([&] { return rowsAre({{"105B0000A1", "Online"}, {"105B0000B2", "Online"}}); })) << peers.logs();
    EXPECT_NE(peers.logs().find("decoded softap ssid-hex=486f6d654e6574 ssid=\"HomeNet\""), std::string::npos);

    // Rename reaches the cloud, and the list shows it.
    ASSERT_TRUE(until([&] { return listSettled(); }));
    advance(2);
    ASSERT_TRUE(rowAction(1, "Rename"));
    type(alertField(), "Bedroom");
    ASSERT_TRUE(tapAlertButton("OK"));
    ASSERT_TRUE(until([&] { return rowsAre({{"105B0000A1", "Online"}, {"Bedroom", "Online"}}); })) << peers.logs();
    EXPECT_EQ(cloudDevices(kMobile, kPassword),
              (std::vector<std::string>{std::string(kDemo) + " ", std::string(kSpare) + " Bedroom"}));

    // Opening the demo device fills the record, which follows the device's status.
    ASSERT_TRUE(tapRow(list->tableView.lock(), {0, 0}));
    ASSERT_TRUE(std::dynamic_pointer_cast<LHMaincontrollerVC>(navigationStack().back()));
    auto status = LHDeviceStatus::sharedDeviceStatus();
    EXPECT_EQ(status->deviceID, kDemo);
    EXPECT_TRUE(status->isOnlind);
    EXPECT_FALSE(status->s00Array.empty());
    control("0");
    ASSERT_TRUE(until([&] { return !status->isOn; })) << peers.logs();
    control("1");
    ASSERT_TRUE(until([&] { return status->isOn; })) << peers.logs();
    EXPECT_TRUE(status->s00Array.size() >= 16u);
    std::dynamic_pointer_cast<platform::NavigationController>(window()->rootViewController())
        ->popViewControllerAnimated(false);

    // Remove reaches the cloud. The list asks for its devices again on reappearing; a reply that
    // lands between the swipe and the tap would reload the rows and close the swipe.
    ASSERT_TRUE(until([&] { return rows().size() == 2 && listSettled(); }));
    advance(2);
    ASSERT_TRUE(rowAction(1, "Remove"));
    ASSERT_TRUE(tapAlertButton("OK"));
    ASSERT_TRUE(until([&] { return rowsAre({{"105B0000A1", "Online"}}); })) << peers.logs();
    EXPECT_EQ(cloudDevices(kMobile, kPassword), (std::vector<std::string>{std::string(kDemo) + " "}));
    EXPECT_FALSE(status->deviceID) << "a delete forgets the open device";

    // Sign out; another account signs in and hears only its own devices.
    advance(2);
    ASSERT_TRUE(tap(list->navigationItem()->leftBarButtonItem()->barView(platform::Color::whiteColor())));
    ASSERT_TRUE(tapAlertButton("OK"));
    ASSERT_EQ(navigationStack().size(), 1u);
    EXPECT_TRUE(VLMqtt::isConnected()) << "signing out keeps the link";
    list.reset();
    signIn(kOtherMobile, kOtherPassword);
    ASSERT_TRUE(until([&] { return rowsAre({{"105B0000C3", "Online"}}); })) << peers.logs();
    ASSERT_TRUE(until([] { return VLMqtt::isConnected(); }));
    platform::RunLoop::runFor(0.5);
    EXPECT_EQ(LHOnlineRecord::latest(kDemo), true);
    // The first account's device goes offline first, then this account's own: only the second is
    // heard, and the link delivers in order.
    peers.stopProcess(demo);
    platform::RunLoop::runFor(0.5);
    peers.stopProcess(other);
    ASSERT_TRUE(until([&] { return rowsAre({{"105B0000C3", "Offline"}}); })) << peers.logs();
    EXPECT_EQ(LHOnlineRecord::latest(kDemo), true) << "the first account's device is not heard";
}

}  // namespace
