// The road as a new person walks it in the program's window, with real X input against the local
// cloud, its broker and a simulated air cleaner: sleep is left as a real air cleaner leaves it, every
// failure (the cloud stopped or hung) says so on the screen it came from, a locale without a
// territory still registers, and each message's icon says what the message means.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Classes/DeviceList/LHDeviceListVC.h"
#include "app/Classes/Login/LHRegisterVC.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHMaincontrollerVC.h"
#include "app/Classes/Other/TaBar/LHTabBarController.h"
#include "platform/Bundle.h"
#include "platform/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/support/LocalCloudPeers.h"
#include "tests/window/ProgramWindowTest.h"

namespace {

using windowtest::Picture;

// Sixteen status fields: on, fan level `fan`, no timer, smart off, the air at 35 µg/m³.
std::vector<std::string> fields(const std::string& fan) {
    return {"1", fan, "0", "0000", "0", "0", "0", "0", "0", "23", "0", "1A", "32", "0", "0", "0"};
}

// Where the program's controls are, from the same screens laid out in this process.
struct Spots {
    platform::Point listRow;
    platform::Point entry[6];  // the main control screen's entries by tag (1-5)
    platform::Point tabs[5];   // the control area's tab bar
    platform::Rect power, speed, smart;
    std::shared_ptr<Picture> asleep;  // the fan tab's button as it shows sleep
};

platform::Point middle(const platform::Rect& r) { return {r.midX(), r.midY()}; }

class RoadWindowTest : public ProgramWindowTest {
protected:
    void TearDown() override {
        input.reset();
        ProgramWindowTest::TearDown();
    }

    // The broker, the cloud, and the demo account with its air cleaner, simulated.
    void startPeers() {
        peers.startBroker();
        peers.startCloud();
        peers.client().makeAccountWithDevice(kMobile, kPassword, kDevice, kDeviceKey);
        device = peers.startDevice(kDevice, kDeviceKey);
    }
    std::string cloud() const { return "127.0.0.1:" + std::to_string(peers.cloudPort()); }
    Env roadSettings(Env extra = {}) {
        Env env = {{"VELMORA_PUSH_PORT", std::to_string(peers.brokerPort())}, {"VELMORA_CA_FILE", peers.caFile()}};
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }

    // The program against the peers, signed in by hand: the device list in front. Where everything
    // is comes from the screens laid out here first.
    void signInToTheList(Env extra = {}) {
        startProgram(cloud(), roadSettings(std::move(extra)));
        input = inputOnSignIn();
        ASSERT_TRUE(input);
        signIn(*input, kMobile, kPassword);
        ASSERT_TRUE(waitForLog("screen: LHDeviceListVC")) << windowtest::readText(log()) << peers.logs();
    }

    // Launches the program here and lays out the list, the main control screen and the control
    // area as the program shows them for the demo device.
    Spots layOut() {
        Spots spots;
        for (const char* name :
             {"VELMORA_API_HOST_PRODUCTION", "VELMORA_API_HOST_TEST", "VELMORA_CRASH_HOST", "VELMORA_APPSTORE_HOST"}) {
            ::setenv(name, cloud().c_str(), 1);
        }
        login = launchHere();
        EXPECT_TRUE(login);
        if (!login) return spots;
        auto nav = login->navigationController();
        auto list = std::make_shared<LHDeviceListVC>();
        nav->pushViewController(list, false);
        clearMessages();
        window()->layoutIfNeeded();
        // The first row, once the list has been asked for (its refresh header gone again).
        auto table = list->tableView.lock();
        spots.listRow =
            table->convertPointToView({table->bounds().width() / 2, LHDeviceListVC::kRowHeight / 2}, nullptr);

        auto status = LHDeviceStatus::sharedDeviceStatus();
        status->deviceID = kDevice;
        status->typeID = "1";
        status->isOnlind = true;
        status->s00Array = fields("2");
        status->isOn = true;
        auto main = std::make_shared<LHMaincontrollerVC>();
        main->deviceID = status->deviceID;
        main->type = status->typeID;
        main->deviceArray = status->s00Array;
        nav->pushViewController(main, false);
        window()->layoutIfNeeded();
        clearMessages();
        for (int tag = 1; tag <= 5; ++tag) spots.entry[tag] = centre(main->view()->viewWithTag(tag));
        clearMessages();
        EXPECT_TRUE(tap(main->view()->viewWithTag(5)));
        window()->layoutIfNeeded();
        auto area = std::dynamic_pointer_cast<LHTabBarController>(nav->topViewController());
        EXPECT_TRUE(area);
        if (!area) return spots;
        auto buttons = area->customTabBar->subviews();
        for (size_t i = 0; i < 5 && i < buttons.size(); ++i) spots.tabs[i] = centre(buttons[i]);
        spots.power = frameInWindow(area->powerVC->powerBtn.lock());
        clearMessages();
        EXPECT_TRUE(tap(buttons.at(3)));
        window()->layoutIfNeeded();
        spots.smart = frameInWindow(area->smartModelVC->smartBtn.lock());
        clearMessages();
        EXPECT_TRUE(tap(buttons.at(2)));
        window()->layoutIfNeeded();
        auto fan = area->windSpeedVC;
        spots.speed = frameInWindow(fan->speedBtn.lock());
        fan->updateUIWithArray(fields("0"));
        window()->layoutIfNeeded();
        std::string path = dir.path() + "/fan-asleep.png";
        platform::Snapshot::ofView(window(), 1.0)->writePNG(path);
        spots.asleep =
            Picture::fromPNG(path)->crop(static_cast<int>(spots.speed.minX()), static_cast<int>(spots.speed.minY()),
                                         static_cast<int>(spots.speed.width()), static_cast<int>(spots.speed.height()));
        return spots;
    }

    // Signed in only in the program, the screens here fail what they ask the cloud for want of a
    // token: their messages must not cover the taps that lay the next screen out.
    void clearMessages() {
        platform::RunLoop::runFor(0.3);
        while (platform::ProgressHUD::hideHUDForView(window(), false)) {
        }
    }

    // Clicks at `p`, again every second (what it opens may not be ready yet), until the terminal
    // shows `fragment`.
    bool clickUntil(platform::Point p, const std::string& fragment, double seconds = 30) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            input->click(p);
            if (waitForLog(fragment, 1.0)) return true;
        }
        x->capture(xwindow)->writePNG(windowtest::snapshotPath("road-window-no-" + fragment.substr(8)));
        ADD_FAILURE() << "clicked at " << p.x << "," << p.y << " for " << fragment;
        return false;
    }

    // The window's picture of `area` (in the screen's points).
    std::shared_ptr<Picture> shotOf(const platform::Rect& area) {
        return x->capture(xwindow)->crop(at.x + static_cast<int>(area.minX()), at.y + static_cast<int>(area.minY()),
                                         static_cast<int>(area.width()), static_cast<int>(area.height()));
    }
    // How much of `area` in the window differs from `picture`.
    double differsFrom(const Picture& picture, const platform::Rect& area) {
        return windowtest::differingShare(*x->capture(xwindow), picture,
                                          {at.x + static_cast<int>(area.minX()), at.y + static_cast<int>(area.minY())},
                                          24);
    }

    // Waits for the message `text` over `screen` (shown on the window itself, centred), and checks
    // that its icon says what it means: the success icon for good news, else the error icon.
    void expectMessage(const std::string& screen, const std::string& text, bool good) {
        ASSERT_TRUE(waitForLog("overlay: " + screen + " \"" + text + "\"")) << windowtest::readText(log());
        auto likeness = successLikeness();
        ASSERT_TRUE(likeness) << "no icon over the window with \"" << text << "\"";
        if (good) {
            EXPECT_GT(*likeness, 0.8) << text << ": good news shows the success icon";
        } else {
            EXPECT_LT(*likeness, 0.2) << text << ": a failure shows the error icon";
        }
    }

    // The message over the window (shown on the window itself, centred): how much its icon looks
    // like the success icon rather than the error icon, taken while it shows. The message shows for
    // a second: the window is pictured through that second first and looked at afterwards, since
    // looking takes a while in a slow (race-detector) build.
    std::optional<double> successLikeness() {
        auto success = Picture::fromPNG(
            platform::Bundle::main()->pathForResource("MBProgressHUD.bundle/success", "png").value_or(""));
        auto error = Picture::fromPNG(
            platform::Bundle::main()->pathForResource("MBProgressHUD.bundle/error", "png").value_or(""));
        if (!success || !error) return std::nullopt;
        std::vector<std::shared_ptr<Picture>> shots;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        while (std::chrono::steady_clock::now() < until) {
            if (auto shot = x->capture(xwindow)) shots.push_back(shot);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        int middleX = at.x + 375 / 2 - success->width() / 2;
        for (const auto& shot : shots) {
            if (auto likeness = windowtest::iconLikeness(*shot, *success, *error, middleX - 3, middleX + 3)) {
                return likeness;
            }
        }
        return std::nullopt;
    }

    localcloudtest::Peers peers;
    std::size_t device = 0;
    std::shared_ptr<LHLoginViewController> login;
    std::unique_ptr<windowtest::XInput> input;
};

// Held for sleep, the fan tab shows sleep; smart mode on takes the air cleaner out of it, and the fan
// tab shows the level the device chose.
TEST_F(RoadWindowTest, HeldForSleepThenSmartModeOnTheFanTabLeavesSleep) {
    startPeers();
    auto spots = layOut();
    ASSERT_TRUE(spots.asleep);
    signInToTheList();
    ASSERT_TRUE(clickUntil(spots.listRow, "screen: LHMaincontrollerVC")) << windowtest::readText(log());
    ASSERT_TRUE(clickUntil(spots.entry[5], "screen: LHTabBarController")) << windowtest::readText(log());

    // The simulator starts switched off.
    auto off = shotOf(spots.power);
    input->click(middle(spots.power));
    ASSERT_TRUE(peers.waitForDeviceLog(device, "control S01 1")) << peers.deviceLog(device);
    ASSERT_TRUE(windowtest::waitFor([&] { return differsFrom(*off, spots.power) > 0.1; }, 10)) << "not shown on";

    input->click(spots.tabs[2]);
    ASSERT_TRUE(windowtest::waitFor([&] { return differsFrom(*spots.asleep, spots.speed) > 0.1; }, 10))
        << "awake at first";
    input->hold(middle(spots.speed), 2.5);
    ASSERT_TRUE(peers.waitForDeviceLog(device, "control S02 0")) << peers.deviceLog(device);
    ASSERT_TRUE(windowtest::waitFor([&] { return differsFrom(*spots.asleep, spots.speed) < 0.02; }, 10))
        << "the fan tab shows sleep";

    input->click(spots.tabs[3]);
    input->click(middle(spots.smart));
    ASSERT_TRUE(peers.waitForDeviceLog(device, "control S05 1")) << peers.deviceLog(device);
    input->click(spots.tabs[2]);
    EXPECT_TRUE(windowtest::waitFor([&] { return differsFrom(*spots.asleep, spots.speed) > 0.1; }, 10))
        << "the fan tab still shows sleep after smart mode went on";
    x->capture(xwindow)->writePNG(windowtest::snapshotPath("road-window-fan-after-smart"));
}

// With the cloud gone, signing in says so (with the error icon), and no sign-in follows.
TEST_F(RoadWindowTest, SigningInWithTheCloudStoppedSaysSo) {
    testsupport::ClosedPort closedPort;
    std::string closed = closedPort.host();
    for (const char* name : {"VELMORA_API_HOST_PRODUCTION", "VELMORA_API_HOST_TEST"}) ::setenv(name, closed.c_str(), 1);
    login = launchHere();
    ASSERT_TRUE(login);
    startProgram(closed, {});
    input = inputOnSignIn();
    ASSERT_TRUE(input);
    signIn(*input, kMobile, kPassword);
    expectMessage("LHLoginViewController", "Cannot reach the server. Check the network and try again", false);
    EXPECT_FALSE(logShows("screen: LHDeviceListVC"));
}

// On the list: the device going and coming back is told with the icon each deserves; with the cloud
// then stopped, pulling the list down says so.
TEST_F(RoadWindowTest, TheListTellsOnlineWordsAndAPullWithTheCloudStopped) {
    startPeers();
    auto spots = layOut();
    signInToTheList();

    peers.dropDevice(device);
    // The list holds several devices: its message names the one by the title its row shows.
    expectMessage("LHDeviceListVC", "105B0000A1 is offline", false);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    peers.returnDevice(device);
    expectMessage("LHDeviceListVC", "The device is online", true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));

    peers.stopCloud();
    input->drag(spots.listRow, {spots.listRow.x, spots.listRow.y + 200}, 12);
    expectMessage("LHDeviceListVC", "Cannot reach the server. Check the network and try again", false);
}

// With the cloud hung, a power tap says so on the power tab within the control's time-out (10 s),
// long before the 60 s a request may otherwise take.
TEST_F(RoadWindowTest, APowerTapWithTheCloudHungSaysSoWithinTheControlBound) {
    startPeers();
    auto spots = layOut();
    signInToTheList({{"VELMORA_REQUEST_TIMEOUT", "60"}});
    ASSERT_TRUE(clickUntil(spots.listRow, "screen: LHMaincontrollerVC")) << windowtest::readText(log());
    ASSERT_TRUE(clickUntil(spots.entry[5], "screen: LHTabBarController")) << windowtest::readText(log());
    peers.pauseCloud(true);
    input->click(middle(spots.power));
    bool told = waitForLog(
        "overlay: LHTabBarController \"The server did not answer in time: the command may not have reached the "
        "device\"",
        40);
    peers.pauseCloud(false);
    EXPECT_TRUE(told) << windowtest::readText(log());
    // The terminal keeps to what a person follows; the log file has the screens' debug words too.
    EXPECT_FALSE(logShows("控制失败"));
    EXPECT_NE(windowtest::readText(fullLog()).find("控制失败"), std::string::npos);
}

// A locale without a territory (C.UTF-8) takes the default country: the code request goes out with
// its dial code, and the code is sent (told with the success icon).
TEST_F(RoadWindowTest, RegistrationWithALocaleWithoutATerritoryReachesCodeSent) {
    peers.startCloud();
    for (const char* name : {"VELMORA_API_HOST_PRODUCTION", "VELMORA_API_HOST_TEST"}) {
        ::setenv(name, cloud().c_str(), 1);
    }
    login = launchHere();
    ASSERT_TRUE(login);
    auto registerButton = centre(findText("Register"));
    ASSERT_TRUE(tapText("Register"));
    window()->layoutIfNeeded();
    auto screen = std::dynamic_pointer_cast<LHRegisterVC>(navigationStack().back());
    ASSERT_TRUE(screen);
    auto phone = centre(screen->phoneField.lock()), getCode = centre(screen->checkBtn.lock());

    startProgram(cloud(), {{"VELMORA_CA_FILE", peers.caFile()},
                           {"TOLVANE_REGION", ""},
                           {"LC_ALL", ""},
                           {"LC_MESSAGES", ""},
                           {"LANG", "C.UTF-8"}});
    input = inputOnSignIn();
    ASSERT_TRUE(input);
    input->click(registerButton);
    ASSERT_TRUE(waitForLog("screen: LHRegisterVC")) << windowtest::readText(log());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    input->click(phone);
    input->type("13900000001");
    input->click(getCode);
    expectMessage("LHRegisterVC", "The verification code has been sent", true);
    EXPECT_NE(peers.logs().find("SMS code for +86 13900000001"), std::string::npos) << peers.logs();
}

}  // namespace
