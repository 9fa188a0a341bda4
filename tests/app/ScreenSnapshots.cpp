// Pictures of the sign-in (with and without a message), registration (and its success screen),
// password reset, agreement (at its top, scrolled and at its end), country picker, device list (also
// empty, and its sign-out question) and add-device screens (soft AP and LAN) in English and Chinese,
// for people to look at. Written to $TOLVANE_SNAPSHOT_DIR, else snapshots/ of the source tree, as
// <screen>-<language>.png. Run by scripts/snapshots; not part of the suite.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Classes/DeviceList/LHDeviceListVC.h"
#include "app/Classes/DeviceList/config/BindDeviceViewController.h"
#include "app/Classes/DeviceList/config/LHCommenInputVC.h"
#include "app/Classes/DeviceList/config/LHConfigDeviceVC.h"
#include "app/Classes/DeviceList/config/LHConfigVC.h"
#include "app/Classes/DeviceList/config/LHInputWiFiVC.h"
#include "app/Classes/Login/LHRegistSuccessVC.h"
#include "app/Classes/Login/LHRegisterVC.h"
#include "app/Classes/Login/countryCode/SectionsViewController.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "app/Classes/Other/MBProgressHUD+MJ.h"
#include "platform/Bundle.h"
#include "platform/Locale.h"
#include "platform/RunLoop.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/WebView.h"
#include "sdk/Tool/VLDatabase.h"
#include "tests/app/AppScreenTest.h"
#include "tests/app/SnapshotLanguages.h"

namespace {

using apptest::Language;

// Fixture run once per snapshot language: SetUp sets the preferred language from the parameter's
// tag and the current region from its region before any screen is shown, so each test's screens
// come up in that language, and write hands the window, the screen name and the language to
// writeSnapshot.
class ScreenSnapshots : public apptest::AppScreenTest, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        AppScreenTest::SetUp();
        // Comes after the base SetUp and before any scene is shown, so text resolved while
        // building a screen uses this language.
        platform::Locale::setPreferredLanguages({GetParam().tag});
        platform::Locale::setCurrentRegion(std::string(GetParam().region));
    }
    // Takes the picture from the window as it stands, so callers lay out or settle first.
    void write(const std::string& screen) { apptest::writeSnapshot(window(), screen, GetParam()); }
};

// Signed in, on the program's navigation stack above a sign-in screen.
class SignedInSnapshots : public ScreenSnapshots {
protected:
    void SetUp() override {
        ScreenSnapshots::SetUp();
        // The sign-in is stored before the scene is shown, so the sign-in screen starts with the
        // account signed in.
        storeSignIn();
        // Stored default network that the add-device screens below can find.
        VLDatabase::setDefaultSSID("HomeNet");
        // Kept so each test can push its screen above the sign-in screen without animation.
        navigation = showScene("loginVC");
    }
    // Three rounds, each running the real run loop for 0.2 and advancing the test clock by 0.5,
    // then a layout pass so the picture shows final frames.
    void settle() {
        // Overlays and the refresh header are done.
        for (int i = 0; i < 3; ++i) {
            platform::RunLoop::runFor(0.2);
            advance(0.5);
        }
        window()->layoutIfNeeded();
    }
    std::shared_ptr<LHNavigationController> navigation;
};

TEST_P(SignedInSnapshots, DeviceList) {
    nlohmann::json group = nlohmann::json::object();
    // Two devices: the first has an empty title and online 1; the second has a title in the
    // snapshot's language ("Bedroom" for en, else "卧室") and online 0.
    group["devices"] = nlohmann::json::array(
        {{{"id", "105B0000000000A1"}, {"title", ""}, {"type", "1"}, {"online", 1}, {"s00", "x,1,3"}},
         {{"id", "105B0000000000B2"},
          {"title", GetParam().name == std::string("en") ? "Bedroom" : "卧室"},
          {"type", "1"},
          {"online", 0},
          {"s00", "x,0,0"}}});
    // Registered before the list is pushed, so the list's first /device/list request gets this
    // group.
    reply("/device/list", "0", nlohmann::json::array({group}));
    auto list = std::make_shared<LHDeviceListVC>();
    navigation->pushViewController(list, false);
    ASSERT_TRUE(waitForRequests("/device/list"));
    // Waits until both entries are in deviceArr, so the picture shows the rows rather than a
    // loading list.
    ASSERT_TRUE(pumpUntil([&] { return list->deviceArr.size() == 2; }));
    settle();
    write("device-list");
}

// An account without devices: the list says what to do, as information; then the sign-out
// question.
TEST_P(SignedInSnapshots, EmptyDeviceListAndSignOut) {
    nlohmann::json group = nlohmann::json::object();
    group["devices"] = nlohmann::json::array();
    reply("/device/list", "0", nlohmann::json::array({group}));
    auto list = std::make_shared<LHDeviceListVC>();
    navigation->pushViewController(list, false);
    ASSERT_TRUE(waitForRequests("/device/list"));
    // With no devices the list shows a message overlay; the picture is taken while it is up, after
    // 0.3 of run-loop time and before settle, which runs until overlays are done.
    ASSERT_TRUE(pumpUntil([&] { return hudMessage().has_value(); }));
    platform::RunLoop::runFor(0.3);
    window()->layoutIfNeeded();
    write("device-list-empty");
    settle();
    // Taps the rendered left bar button of the list to bring up the sign-out question, then
    // settles before the second picture.
    ASSERT_TRUE(tap(list->navigationItem()->leftBarButtonItem()->barView(platform::Color::whiteColor())));
    settle();
    write("device-list-sign-out");
}

TEST_P(SignedInSnapshots, WifiWithHint) {
    auto wifiScreen = std::make_shared<LHInputWiFiVC>();
    // Differs from the Wifi test only in this SSID and in typing no password.
    wifiScreen->headSSID = "HomeNet";
    navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
    navigation->pushViewController(wifiScreen, false);
    settle();
    write("wifi-hint");
}

TEST_P(SignedInSnapshots, Wifi) {
    auto wifiScreen = std::make_shared<LHInputWiFiVC>();
    wifiScreen->headSSID = "TOLVANE_B2";
    navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
    navigation->pushViewController(wifiScreen, false);
    window()->layoutIfNeeded();
    // setpwField is held weakly, so it is locked to type into it; layout comes first so the field
    // has a frame, and endEditing then drops the keyboard before the picture.
    type(wifiScreen->setpwField.lock(), "home-wifi");
    wifiScreen->view()->endEditing(true);
    settle();
    write("wifi");
}

// Both variables are set before the screen is pushed, so its soft AP connection goes to a loopback
// port that was found free.
TEST_P(SignedInSnapshots, ProvisioningMidRun) {
    ::setenv("VELMORA_SOFTAP_HOST", "127.0.0.1", 1);
    ::setenv("VELMORA_SOFTAP_PORT", std::to_string(testsupport::freeLoopbackPort()).c_str(), 1);
    auto config = std::make_shared<LHConfigDeviceVC>();
    config->ssid = "HomeNet";
    config->password = "home-wifi";
    navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
    navigation->pushViewController(config, false);
    // Steps the test clock one unit at a time, 37 times, with no device answering, so the screen
    // is caught mid-run.
    for (int i = 0; i < 37; ++i) advance(1);
    window()->layoutIfNeeded();
    write("provisioning");
}

TEST_P(SignedInSnapshots, ProvisioningDone) {
    ::setenv("VELMORA_SOFTAP_HOST", "127.0.0.1", 1);
    ::setenv("VELMORA_SOFTAP_PORT", std::to_string(testsupport::freeLoopbackPort()).c_str(), 1);
    // Answered in advance, so the add request the screen makes once the device reports in gets
    // result code 0.
    reply("/device/add", "0");
    auto config = std::make_shared<LHConfigDeviceVC>();
    config->ssid = "HomeNet";
    config->password = "home-wifi";
    navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
    navigation->pushViewController(config, false);
    // 21 steps of the clock before the device callbacks arrive.
    for (int i = 0; i < 21; ++i) advance(1);
    // As the device reports itself and takes the network.
    config->APConfigReceiceDeviceID("105B0000000000B2", "105B", "1");
    // Called after the device ID callback, which passes the ID, "105B" and "1".
    config->APConfigReceiveOK();
    advance(1);
    ASSERT_TRUE(waitForRequests("/device/add"));
    // Waits for the screen's finished state so the picture shows its end.
    ASSERT_TRUE(pumpUntil([&] { return config->isFinished(); }));
    window()->layoutIfNeeded();
    write("provisioning-done");
}

// The LAN add-device road: its Wi-Fi screen, the provisioning screen a third of the way through
// its time, and the hint screen.
TEST_P(SignedInSnapshots, LanWifi) {
    auto input = std::make_shared<LHCommenInputVC>();
    input->headSSID = "TOLVANE_B7";
    // The LAN screens are given a fixed device ID instead of learning it from a device callback.
    input->deviceID = std::string("105B0000000000B7");
    navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
    navigation->pushViewController(input, false);
    window()->layoutIfNeeded();
    type(input->setpwField.lock(), "home-wifi");
    input->view()->endEditing(true);
    settle();
    write("lan-wifi");
}

TEST_P(SignedInSnapshots, LanProvisioning) {
    ::setenv("VELMORA_SOFTAP_HOST", "127.0.0.1", 1);
    ::setenv("VELMORA_SOFTAP_PORT", std::to_string(testsupport::freeLoopbackPort()).c_str(), 1);
    auto config = std::make_shared<LHConfigVC>();
    config->ssid = "HomeNet";
    config->password = "home-wifi";
    config->deviceID = std::string("105B0000000000B7");
    navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
    navigation->pushViewController(config, false);
    // The clock is stepped 27 times by the screen's own kInterval, not by 1.
    for (int i = 0; i < 27; ++i) advance(LHConfigVC::kInterval);
    window()->layoutIfNeeded();
    write("lan-provisioning");
}

TEST_P(SignedInSnapshots, LanHint) {
    navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
    navigation->pushViewController(std::make_shared<BindDeviceViewController>(), false);
    settle();
    write("lan-hint");
}

TEST_P(ScreenSnapshots, SignIn) {
    showScene("loginVC");
    write("sign-in");
}

TEST_P(ScreenSnapshots, Registration) {
    auto navigation = showScene("loginVC");
    // The storyboard's registerVC is cast to LHRegisterVC so its fields can be reached.
    auto registration = std::dynamic_pointer_cast<LHRegisterVC>(
        platform::Storyboard::storyboardWithName("Login")->instantiateViewControllerWithIdentifier("registerVC"));
    navigation->pushViewController(registration, false);
    window()->layoutIfNeeded();
    // Typed after layout so the field exists; endEditing then drops the keyboard before the
    // picture.
    type(registration->phoneField.lock(), "13800138000");
    registration->view()->endEditing(true);
    write("registration");
}

// The same screen opened for a forgotten password: no agreement row.
TEST_P(ScreenSnapshots, PasswordReset) {
    auto navigation = showScene("loginVC");
    auto reset = std::dynamic_pointer_cast<LHRegisterVC>(
        platform::Storyboard::storyboardWithName("Login")->instantiateViewControllerWithIdentifier("registerVC"));
    // Set before the push, so the screen is built in its reset form.
    reset->isRegister = false;
    navigation->pushViewController(reset, false);
    write("password-reset");
}

TEST_P(ScreenSnapshots, RegistrationSuccess) {
    auto navigation = showScene("loginVC");
    auto success = std::make_shared<LHRegistSuccessVC>();
    // Name handed to the success screen before it is pushed.
    success->userName = "13800138000";
    navigation->pushViewController(success, false);
    write("registration-success");
}

TEST_P(ScreenSnapshots, CountryPicker) {
    auto root = std::make_shared<platform::ViewController>();
    show(root);
    // The picker is presented modally inside its own navigation controller, above a plain root.
    root->presentViewController(std::make_shared<LHNavigationController>(std::make_shared<SectionsViewController>()),
                                false);
    write("country-picker");
}

// The list pulled down, so that the search bar above its first entry shows.
TEST_P(ScreenSnapshots, CountryPickerSearchBar) {
    auto root = std::make_shared<platform::ViewController>();
    show(root);
    auto picker = std::make_shared<SectionsViewController>();
    root->presentViewController(std::make_shared<LHNavigationController>(picker), false);
    window()->layoutIfNeeded();
    // Offset set after layout, so the table has its size and the offset is not undone by a later
    // layout pass.
    picker->table.lock()->setContentOffset({0, 0});
    write("country-picker-search");
}

TEST_P(ScreenSnapshots, Agreement) {
    auto navigation = showScene("loginVC");
    navigation->pushViewController(
        platform::Storyboard::storyboardWithName("Login")->instantiateViewControllerWithIdentifier("registerVC"),
        false);
    // The link's text is looked up in the current language, so the same tap works for each
    // language.
    ASSERT_TRUE(tapText(platform::LocalizedString("user_agreement")));
    write("agreement");
    // Scrolled part way: the text goes under the close button's band.
    auto page = std::dynamic_pointer_cast<platform::WebView>(navigation->topViewController()->view());
    ASSERT_TRUE(page);
    // 70 below the smallest offset, which keeps the scroll relative to wherever the page's own
    // minimum lies.
    page->scrollView()->setContentOffset({0, page->scrollView()->minimumContentOffset().y + 70});
    write("agreement-scrolled");
    // Scrolled to its end, where the Chinese text is.
    page->scrollView()->setContentOffset(page->scrollView()->maximumContentOffset());
    write("agreement-end");
}

// What a wrong password shows over the sign-in screen.
TEST_P(ScreenSnapshots, SignInOverlay) {
    showScene("loginVC");
    // The overlay goes over the sign-in screen already shown, with the localized text for a wrong
    // password.
    MJ::showError(platform::LocalizedString("Password error"));
    write("sign-in-wrong-password");
}

// Both fixtures run over the same language list, and languageName gives each case its name.
INSTANTIATE_TEST_SUITE_P(Languages, ScreenSnapshots, apptest::snapshotLanguages(), apptest::languageName);
INSTANTIATE_TEST_SUITE_P(Languages, SignedInSnapshots, apptest::snapshotLanguages(), apptest::languageName);

}  // namespace
