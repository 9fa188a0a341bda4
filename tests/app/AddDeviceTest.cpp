// Adding an air cleaner: the Wi-Fi input screen (the hint until the device's access point is
// joined, the stored network name, the checks) and the provisioning screen against a device's access
// point on loopback and the loopback cloud (the ring's seconds, the time limit, who gets the
// credentials, the bind answers, a run that ends once).
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Classes/DeviceList/config/LHConfigDeviceVC.h"
#include "app/Classes/DeviceList/config/LHInputWiFiVC.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "sdk/Tool/VLDatabase.h"
#include "tests/app/AppScreenTest.h"
#include "tests/support/ScriptedTCPPeer.h"

namespace {

// The device identity most cases report. Its leading characters match the company ID the harness
// starts the SDK with ("105B"), and the case that swaps them for "106C" expects the device to get
// no network.
constexpr const char* kDevice = "105B0000000000B2";

// Each test starts signed in, with a stored network name and the soft-AP address pointing at a
// scripted loopback peer. Two plain screens already sit on the stack, so a pushed screen is at
// index 2, and a stack size of 3 means it is still shown.
class AddDeviceTest : public apptest::AppScreenTest {
protected:
    void SetUp() override {
        AppScreenTest::SetUp();
        // The stored name is what the name field shows and what the credentials message
        // "/S99/1/HomeNet,wifi-pw!" carries; the Connect test clears it to hit the empty-name
        // check.
        VLDatabase::setDefaultSSID("HomeNet");
        // A token with an account password on disk, so screens that need a signed-in account find
        // one.
        storeSignIn();
        ::setenv("VELMORA_SOFTAP_HOST", "127.0.0.1", 1);
        ::setenv("VELMORA_SOFTAP_PORT", std::to_string(ap.port()).c_str(), 1);
        // Index 0 stands for the sign-in screen, index 1 for the device list.
        navigation = showInNavigation(std::make_shared<platform::ViewController>());
        // The device list a finished run returns to; tests compare the stack's back against this
        // pointer.
        list = std::make_shared<platform::ViewController>();
        navigation->pushViewController(list, false);
    }
    // The environment is process-wide, so the soft-AP variables go before the base teardown; later
    // tests then never see the port of a peer that no longer listens.
    void TearDown() override {
        ::unsetenv("VELMORA_SOFTAP_HOST");
        ::unsetenv("VELMORA_SOFTAP_PORT");
        AppScreenTest::TearDown();
    }
    // headSSID is set before the push, so the screen knows the joined network when it first lays
    // out. The layout pass makes the fields exist before the test reads them.
    std::shared_ptr<LHInputWiFiVC> openWifi(std::optional<std::string> joined) {
        auto wifiScreen = std::make_shared<LHInputWiFiVC>();
        wifiScreen->headSSID = std::move(joined);
        navigation->pushViewController(wifiScreen, false);
        window()->layoutIfNeeded();
        return wifiScreen;
    }
    // A null or hidden overlay counts as no hint; the localized body text must also be on screen.
    bool overlayShown(const std::shared_ptr<LHInputWiFiVC>& screen) {
        return screen->showView && !screen->showView->isHidden() &&
               showsText(platform::LocalizedString("connecttodevice_body"));
    }
    // The provisioning screen as the Wi-Fi screen opens it.
    std::shared_ptr<LHConfigDeviceVC> openProvisioning(const std::string& identity) {
        // Set before the push, so the identity line is ready whenever the screen connects to the
        // peer.
        ap.setIdentity(identity);
        auto config = std::make_shared<LHConfigDeviceVC>();
        // Same name and password as the credentials message reachBinding waits for.
        config->ssid = "HomeNet";
        config->password = "wifi-pw";
        navigation->pushViewController(config, false);
        window()->layoutIfNeeded();
        return config;
    }
    std::string ringText(const std::shared_ptr<LHConfigDeviceVC>& config) {
        // progressView is weak, and an unset label reads as "", so a comparison fails rather than
        // throws.
        return config->progressView.lock()->textLabel->text().value_or("");
    }
    std::string status(const std::shared_ptr<LHConfigDeviceVC>& config) {
        return config->configshareLabel.lock()->text().value_or("");
    }
    // One second: the ring's tick, and whatever the soft-AP exchange does with it.
    void second(const std::shared_ptr<LHConfigDeviceVC>& config) {
        // Syncing the exchange's queue before and after the advance lets socket work it queued
        // finish around the tick. drain then runs what it posted to the main queue. apconfig is
        // null before the run makes it.
        if (config->apconfig) config->apconfig->queue()->sync([] {});
        advance(1);
        if (config->apconfig) config->apconfig->queue()->sync([] {});
        platform::RunLoop::drain();
    }
    // Identity, credentials and "OK": the run reaches the binding.
    void reachBinding(const std::shared_ptr<LHConfigDeviceVC>& config) {
        // "OK" is the peer's reply to the credentials; advance(0) fires timers that are already
        // due, so connecting begins.
        ap.setReply(std::string("OK"));
        advance(0);
        // devicesID is set once the peer's identity line has been read.
        ASSERT_TRUE(pumpUntil([&] { return config->devicesID.has_value(); }));
        // Three ticks carry the exchange to sending the credentials. The wait runs against the
        // peer's own record, then a non-null timeradd shows binding has begun.
        for (int i = 0; i < 3; ++i) second(config);
        ASSERT_TRUE(ap.waitFor([&] { return ap.countReceived("/S99/1/HomeNet,wifi-pw!") >= 1; }));
        ASSERT_TRUE(pumpUntil([&] { return config->timeradd != nullptr; }));
    }
    static std::string identityOf(const std::string& device, const std::string& type) {
        // identityOf(kDevice, "1") gives "/105B0000000000B2/SAP/1/1\n"; the last field is the
        // device type that the type test varies.
        return "/" + device + "/SAP/1/" + type + "\n";
    }

    // Its port is read in SetUp, so as a member it already listens by then.
    testsupport::ScriptedTCPPeer ap;
    std::shared_ptr<LHNavigationController> navigation;
    std::shared_ptr<platform::ViewController> list;
};

// The hint stays while the phone is on the home network, goes once the access point is joined, and
// does not return when the phone goes back home.
TEST_F(AddDeviceTest, TheHintCoversTheScreenUntilTheAccessPointIsJoined) {
    auto screen = openWifi(std::string("HomeNet"));
    EXPECT_TRUE(overlayShown(screen));
    // refreshView is what the app posts on returning to the foreground; the screen rechecks the
    // joined network on it.
    platform::NotificationCenter::defaultCenter()->post("refreshView");
    EXPECT_TRUE(overlayShown(screen)) << "still on the home network";
    wifi->setSSID(std::string("TOLVANE_B2"));
    platform::NotificationCenter::defaultCenter()->post("refreshView");
    EXPECT_FALSE(overlayShown(screen));
    wifi->setSSID(std::string("HomeNet"));
    platform::NotificationCenter::defaultCenter()->post("refreshView");
    EXPECT_FALSE(overlayShown(screen)) << "never back";

    // Popped first, so showsText reads only the new screen's labels.
    navigation->popViewControllerAnimated(false);
    auto joined = openWifi(std::string("TOLVANE_B2"));
    EXPECT_FALSE(overlayShown(joined)) << "opened on the access point: no hint";
    // Opened on the access point: no title, and "Add device" appears elsewhere on the screen.
    EXPECT_EQ(joined->title(), std::nullopt);
    EXPECT_TRUE(showsText("Add device"));
}

TEST_F(AddDeviceTest, TheNetworkNameIsTheStoredOneAndCannotBeEdited) {
    // Joined to the access point, so no hint covers the fields. The name field still shows the
    // stored HomeNet, not the joined network.
    wifi->setSSID(std::string("TOLVANE_B2"));
    auto screen = openWifi(std::string("TOLVANE_B2"));
    auto name = screen->ssidField.lock();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "HomeNet");
    EXPECT_FALSE(name->isEnabled());
    tap(name);
    EXPECT_FALSE(name->isEditing());
    auto password = screen->setpwField.lock();
    EXPECT_TRUE(password->isSecureTextEntry());
    EXPECT_EQ(password->placeholder(), "Wi-Fi password");
    // The eye shows the password in clear, and hides it again.
    ASSERT_TRUE(tap(password->rightView()));
    EXPECT_FALSE(password->isSecureTextEntry());
    tap(password->rightView());
    EXPECT_TRUE(password->isSecureTextEntry());
}

TEST_F(AddDeviceTest, ConnectChecksBothFieldsThenOpensTheProvisioningScreen) {
    // An empty stored name triggers the first check; the HUD names the field, and the stack stays
    // at 3.
    VLDatabase::setDefaultSSID("");
    auto screen = openWifi(std::string("TOLVANE_B2"));
    ASSERT_TRUE(tapText("Connect"));
    EXPECT_EQ(hudMessage(), "Wi-Fi network name");
    EXPECT_EQ(navigationStack().size(), 3u);

    // The 1.1 s lets the previous HUD go, so hudMessage reads the next check's message.
    advance(1.1);
    VLDatabase::setDefaultSSID("家里的网");
    // The stored name is read when the screen opens, so it is reopened after the change.
    navigation->popViewControllerAnimated(false);
    screen = openWifi(std::string("TOLVANE_B2"));
    ASSERT_TRUE(tapText("Connect"));
    EXPECT_EQ(hudMessage(), "Please enter the Wi-Fi password");
    EXPECT_TRUE(screen->setpwField.lock()->isEditing());
    // The return key in an empty password inserts nothing.
    pressReturn(screen->setpwField.lock());
    EXPECT_EQ(screen->setpwField.lock()->text().value_or(""), "");

    advance(1.1);
    type(screen->setpwField.lock(), "x");
    ASSERT_TRUE(tapText("Connect"));
    // Connect pushes the provisioning screen on top of the Wi-Fi screen.
    auto config = std::dynamic_pointer_cast<LHConfigDeviceVC>(navigationStack().back());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->ssid, "家里的网");
    EXPECT_EQ(config->password, "x") << "no length rule";
}

TEST_F(AddDeviceTest, TheRingCountsToOneHundredAndTwentyThenTheRunTimesOut) {
    ap.setIdentity(std::nullopt);
    auto config = openProvisioning(identityOf(kDevice, "1"));
    EXPECT_EQ(ringText(config), "0s");
    EXPECT_EQ(status(config), "Sending the Wi-Fi settings to the device…");
    EXPECT_TRUE(showsText("Setting up your air cleaner"));
    // One advance per second; after 120 ticks the ring is full and the screen is still shown with
    // the second status.
    for (int t = 1; t <= 120; ++t) {
        advance(1);
        ASSERT_EQ(ringText(config), std::to_string(t) + "s");
    }
    EXPECT_DOUBLE_EQ(config->progressView.lock()->ratio(), 1.0);
    EXPECT_EQ(status(config), "Connecting the device to your Wi-Fi…");
    EXPECT_EQ(navigationStack().size(), 3u);
    // The 121st tick ends the run. The ring text stays "120s", but its ratio drops to 0.
    advance(1);
    EXPECT_EQ(ringText(config), "120s");
    EXPECT_EQ(status(config), "The device did not answer in time");
    // (Its first line: a bind tried meanwhile, which this server does not answer, adds its reason.)
    ASSERT_TRUE(hudMessage());
    EXPECT_EQ(hudMessage()->substr(0, hudMessage()->find('\n')), "Adding the device failed");
    EXPECT_EQ(hudIcon(), "error.png") << "a failure never shows as a success";
    EXPECT_DOUBLE_EQ(config->progressView.lock()->ratio(), 0.0) << "nor as a full ring";
    EXPECT_TRUE(config->isFinished());
    // The return to the list comes 1.5 s after the timeout: still shown at 1.4, gone at 1.5.
    advance(1.4);
    EXPECT_EQ(navigationStack().size(), 3u);
    advance(0.1);
    EXPECT_EQ(navigationStack().size(), 2u) << "back to the device list";
    EXPECT_EQ(navigationStack().back(), list);
}

TEST_F(AddDeviceTest, OnlyThisCompanysDevicesOfAnotherTypeThanTwoGetTheNetwork) {
    struct Case {
        std::string identity;
        bool sent;
    };
    // Type 2 and another company's prefix get no credentials; types 1 and 3 of this company do.
    std::vector<Case> cases = {
        {identityOf(kDevice, "2"), false},
        {identityOf("106C0000000000B2", "1"), false},
        {identityOf(kDevice, "1"), true},
        {identityOf(kDevice, "3"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identity);
        // The peer keeps counts across cases, so each case compares against the count before it.
        size_t before = ap.countReceived("/S99/");
        auto config = openProvisioning(c.identity);
        advance(0);
        ASSERT_TRUE(pumpUntil([&] { return config->devicesID.has_value(); }));
        for (int i = 0; i < 4; ++i) second(config);
        // For a not-sent case the condition holds at once. The extra 0.1 s run and the recheck
        // catch a send that comes late.
        EXPECT_TRUE(ap.waitFor([&] { return (ap.countReceived("/S99/") > before) == c.sent; }));
        platform::RunLoop::runFor(0.1);
        EXPECT_EQ(ap.countReceived("/S99/") > before, c.sent);
        // Back to the list, so the next case opens at the same stack depth.
        navigation->popToViewController(list, false);
    }
}

TEST_F(AddDeviceTest, ABoundDeviceEndsTheRunAndTheListComesBack) {
    auto config = openProvisioning(identityOf(kDevice, "1"));
    reachBinding(config);
    // Offline at first: tried again every second.
    reply("/device/add", "20004");
    // Each tick sends one add request while the cloud answers offline.
    second(config);
    ASSERT_TRUE(waitForRequests("/device/add", 1));
    second(config);
    ASSERT_TRUE(waitForRequests("/device/add", 2));
    auto request = requests("/device/add").at(0);
    // The form carries the device ID and the type from the identity line, and no title.
    EXPECT_EQ(request.form.at("device_id"), kDevice);
    EXPECT_EQ(request.form.at("type"), "1");
    EXPECT_EQ(request.form.count("title"), 0u);
    EXPECT_FALSE(config->isFinished());

    reply("/device/add", "0");
    second(config);
    ASSERT_TRUE(waitForRequests("/device/add", 3));
    ASSERT_TRUE(pumpUntil([&] { return config->isFinished(); }));
    EXPECT_EQ(hudMessage(), "The device has been added");
    EXPECT_EQ(status(config), "The device has been added");
    EXPECT_DOUBLE_EQ(config->progressView.lock()->ratio(), 1.0);
    std::string ring = ringText(config);
    // Nothing ticks or asks any more, and a late answer (of a call already under way) changes nothing.
    reply("/device/add", "20002");
    platform::RunLoop::runFor(0.3);
    size_t asked = requests("/device/add").size();
    // Together with the 0.1 s below, the finished screen leaves exactly two seconds of advanced
    // time later: still shown at 1.9.
    advance(1.9);
    platform::RunLoop::runFor(0.2);
    EXPECT_EQ(requests("/device/add").size(), asked);
    EXPECT_EQ(ringText(config), ring);
    EXPECT_EQ(status(config), "The device has been added");
    EXPECT_EQ(navigationStack().size(), 3u);
    advance(0.1);
    EXPECT_EQ(navigationStack().back(), list);
}

TEST_F(AddDeviceTest, AlreadyBoundEndsWithoutAnOverlayOtherRefusalsAreRetried) {
    auto config = openProvisioning(identityOf(kDevice, "1"));
    reachBinding(config);
    // Each of these refusals only leads to another request on the next tick; none ends the run.
    for (const char* code : {"20003", "40001", "10001"}) {
        reply("/device/add", code);
        size_t asked = requests("/device/add").size();
        second(config);
        ASSERT_TRUE(waitForRequests("/device/add", asked + 1));
        EXPECT_FALSE(config->isFinished()) << code;
    }
    advance(1.1);  // the earlier overlays are gone
    reply("/device/add", "20002");
    second(config);
    ASSERT_TRUE(pumpUntil([&] { return config->isFinished(); }));
    // Already bound ends with its own status and no HUD; the list returns after two seconds.
    EXPECT_EQ(status(config), "This device is already bound to an account");
    EXPECT_FALSE(hudMessage());
    advance(2);
    EXPECT_EQ(navigationStack().back(), list);
}

// A run that times out while the cloud kept refusing the bind says why, in the cloud's words.
TEST_F(AddDeviceTest, ATimedOutRunTellsTheCloudsLastRefusal) {
    auto config = openProvisioning(identityOf(kDevice, "1"));
    reachBinding(config);
    reply("/device/add", "10001");
    size_t asked = requests("/device/add").size();
    second(config);
    ASSERT_TRUE(waitForRequests("/device/add", asked + 1));
    while (!config->isFinished()) advance(1);
    // The HUD's second line names the last refusal's code.
    EXPECT_EQ(hudMessage(), "Adding the device failed\nThe server could not do this (code 10001)");
    EXPECT_EQ(hudIcon(), "error.png");
}

TEST_F(AddDeviceTest, LeavingMidRunStopsEverything) {
    auto config = openProvisioning(identityOf(kDevice, "1"));
    reachBinding(config);
    reply("/device/add", "20004");
    second(config);
    ASSERT_TRUE(waitForRequests("/device/add", 1));
    // The count after binding began; leaving must open no further connection to the peer.
    size_t connections = ap.connections();
    // The bar's back item: the icon button of its view.
    auto item = config->navigationItem()->leftBarButtonItem()->customView();
    ASSERT_TRUE(item);
    ASSERT_TRUE(tap(item->subviews().front()));
    EXPECT_EQ(navigationStack().back(), list);
    EXPECT_TRUE(config->isFinished());
    // All three timers are released on leaving, so five more seconds below bring no requests, ring
    // changes or connections.
    EXPECT_FALSE(config->timer || config->timeradd || config->timerView);
    std::string ring = ringText(config);
    platform::RunLoop::runFor(0.3);
    size_t asked = requests("/device/add").size();
    for (int i = 0; i < 5; ++i) advance(1);
    platform::RunLoop::runFor(0.3);
    EXPECT_EQ(requests("/device/add").size(), asked);
    EXPECT_EQ(ringText(config), ring);
    EXPECT_EQ(ap.connections(), connections);
}

// A delayed return to the list pops only while the provisioning screen is still on the stack.
TEST_F(AddDeviceTest, ADelayedReturnLeavesAScreenOpenedSinceAlone) {
    auto config = openProvisioning(identityOf(kDevice, "1"));
    reachBinding(config);
    reply("/device/add", "0");
    second(config);
    ASSERT_TRUE(pumpUntil([&] { return config->isFinished(); }));
    // The person goes back at once and starts adding another device.
    navigation->popToViewController(list, false);
    auto again = openWifi(std::string("TOLVANE_C3"));
    // 2.5 s passes the two-second return a finished run schedules, yet the new Wi-Fi screen stays
    // on top.
    advance(2.5);
    EXPECT_EQ(navigationStack().back(), again);
}

}  // namespace
