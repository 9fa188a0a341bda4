// The program with its window under a virtual X server: the window shows what the program's own
// pictures show, and a person's sign-in, typed and clicked with real X input, reaches the device
// list against the local cloud, its broker and a simulated air cleaner. The password typed is never
// in what the program writes. A device that drops off shows as offline on the control tabs for as
// long as it is gone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <thread>

#include "app/Classes/DeviceList/LHDeviceListVC.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHMaincontrollerVC.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "app/Classes/Other/TaBar/LHTabBar.h"
#include "app/Classes/Other/TaBar/LHTabBarController.h"
#include "platform/UserDefaults.h"
#include "tests/localcloud/support/LocalCloudPeers.h"
#include "tests/window/ProgramWindowTest.h"

namespace {

using windowtest::Picture;

constexpr const char* kWrongPassword = "not-the-pw-3";

TEST_F(ProgramWindowTest, TheWindowShowsTheSignInScreenAsTheProgramsPictureDoes) {
    startProgram("127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort()), {{"TOLVANE_WINDOW_SCALE", "2"}});
    std::string picture = screens() + "/001-LHLoginViewController.png";
    ASSERT_TRUE(windowtest::waitFor([&] { return std::filesystem::exists(picture); }, 60))
        << windowtest::readText(log());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto expected = Picture::fromPNG(picture);
    ASSERT_TRUE(expected);
    auto shot = x->capture(xwindow);
    ASSERT_TRUE(shot);
    shot->writePNG(windowtest::snapshotPath("program-window-sign-in"));
    ASSERT_GE(shot->width(), expected->width());
    auto at = windowtest::locate(*shot, *expected, 40, 120);
    ASSERT_TRUE(at);
    EXPECT_LT(windowtest::differingShare(*shot, *expected, *at, 24), 0.005);
    EXPECT_TRUE(program->running());
}

TEST_F(ProgramWindowTest, ASignInTypedAndClickedReachesTheDeviceList) {
    localcloudtest::Peers peers;
    peers.startBroker();
    peers.startCloud();
    peers.client().makeAccountWithDevice(kMobile, kPassword, kDevice, kDeviceKey);
    peers.startDevice(kDevice, kDeviceKey);

    std::string cloud = "127.0.0.1:" + std::to_string(peers.cloudPort());
    for (const char* name :
         {"VELMORA_API_HOST_PRODUCTION", "VELMORA_API_HOST_TEST", "VELMORA_CRASH_HOST", "VELMORA_APPSTORE_HOST"}) {
        ::setenv(name, cloud.c_str(), 1);
    }

    // Where the fields and the button are: the same screen, laid out by the same view model here.
    ASSERT_TRUE(launch(std::make_shared<AppDelegate>()));
    auto login = std::dynamic_pointer_cast<LHLoginViewController>(navigationStack().at(0));
    ASSERT_TRUE(login);
    window()->layoutIfNeeded();
    auto account = centre(login->userNameField.lock()), password = centre(login->passwordField.lock());
    auto signIn = findText("Sign in");
    ASSERT_TRUE(signIn);
    auto button = centre(signIn);
    std::string expectedPath = dir.path() + "/sign-in-expected.png";
    platform::Snapshot::ofView(window(), 1.0)->writePNG(expectedPath);
    auto expected = Picture::fromPNG(expectedPath);

    startProgram(cloud,
                 {{"VELMORA_PUSH_PORT", std::to_string(peers.brokerPort())}, {"VELMORA_CA_FILE", peers.caFile()}});
    ASSERT_TRUE(windowtest::waitFor([&] { return logShows("screen: LHLoginViewController"); }, 60))
        << windowtest::readText(log());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto shot = x->capture(xwindow);
    auto at = windowtest::locate(*shot, *expected, 40, 120);
    ASSERT_TRUE(at);
    EXPECT_LT(windowtest::differingShare(*shot, *expected, *at, 24), 0.005) << "the screen is where it was looked for";

    windowtest::XInput input(server.display(), xwindow, *at, 1.0, nullptr);
    input.click(account);
    input.type(kMobile);
    // A wrong password first: its message shows over the screen, then goes.
    input.click(password);
    input.type(kWrongPassword);
    input.click(button);
    ASSERT_TRUE(windowtest::waitFor(
        [&] { return logShows("overlay: LHLoginViewController \"Wrong mobile number or password\""); }, 30))
        << windowtest::readText(log());
    // The message covers a good part of the screen while it shows; what is typed, far less.
    auto covered = [&] { return windowtest::differingShare(*x->capture(xwindow), *expected, *at, 24) > 0.05; };
    ASSERT_TRUE(windowtest::waitFor(covered, 10));
    ASSERT_TRUE(windowtest::waitFor([&] { return !covered(); }, 10));
    input.click(password);
    input.keys(std::vector<std::string>(std::string(kWrongPassword).size(), "BackSpace"));
    input.type(kPassword);
    input.click(button);
    ASSERT_TRUE(windowtest::waitFor([&] { return logShows("screen: LHDeviceListVC"); }, 30))
        << windowtest::readText(log()) << peers.logs();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    x->capture(xwindow)->writePNG(windowtest::snapshotPath("program-window-device-list"));

    program->stop();
    ASSERT_TRUE(std::filesystem::exists(fullLog()));
    for (const char* typed : {kPassword, kWrongPassword}) {
        for (const auto& written : {log(), fullLog()}) {
            EXPECT_EQ(windowtest::readText(written).find(typed), std::string::npos)
                << "a password was written out to " << written;
        }
    }
}

TEST_F(ProgramWindowTest, ThePowerAndSmartTabsShowTheDeviceOfflineWhileItIsGone) {
    localcloudtest::Peers peers;
    peers.startBroker();
    peers.startCloud();
    auto token = peers.client().makeAccountWithDevice(kMobile, kPassword, kDevice, kDeviceKey);
    auto device = peers.startDevice(kDevice, kDeviceKey);
    ASSERT_TRUE(windowtest::waitFor([&] { return peers.client().deviceOnline(token, kDevice) == true; }, 20))
        << peers.logs();
    std::string cloud = "127.0.0.1:" + std::to_string(peers.cloudPort());
    for (const char* name :
         {"VELMORA_API_HOST_PRODUCTION", "VELMORA_API_HOST_TEST", "VELMORA_CRASH_HOST", "VELMORA_APPSTORE_HOST"}) {
        ::setenv(name, cloud.c_str(), 1);
    }

    // What the tabs look like with the device offline, drawn by the same view model here, at the
    // window's scale (that of the program's own pictures): the power tab whole, and the offline
    // notice under the header (the smart tab's readings are the simulator's own).
    constexpr double kScale = 2;
    auto status = LHDeviceStatus::sharedDeviceStatus();
    status->deviceID = kDevice;
    status->typeID = "1";
    status->isOnlind = false;
    platform::UserDefaults::standard().setString(LHTabBar::kSelectIndexKey, "5");
    auto area = LHTabBarController::create();
    area->setSelectedIndex(4);
    show(area);
    window()->layoutIfNeeded();
    std::string powerPath = dir.path() + "/power-offline.png", noticePath = dir.path() + "/notice.png";
    platform::Snapshot::ofView(window(), kScale)->writePNG(powerPath);
    auto notice = area->powerVC->offlineNotice.lock();
    ASSERT_TRUE(notice && !notice->isHidden());
    platform::Snapshot::ofView(notice, kScale)->writePNG(noticePath);
    auto offlinePower = Picture::fromPNG(powerPath), offlineNotice = Picture::fromPNG(noticePath);
    ASSERT_TRUE(offlinePower && offlineNotice);
    auto noticeAt = notice->convertPointToView({0, 0}, nullptr);
    auto smartTab = centre(area->customTabBar->subviews().at(3));
    // The list's first row and the main control screen's power entry.
    auto list = std::make_shared<LHDeviceListVC>();
    show(std::make_shared<LHNavigationController>(list));
    window()->layoutIfNeeded();
    auto table = list->tableView.lock();
    auto firstRow = table->convertPointToView({table->bounds().midX(), LHDeviceListVC::kRowHeight / 2}, nullptr);
    auto main = std::make_shared<LHMaincontrollerVC>();
    auto entry = main->view()->viewWithTag(5)->frame();
    platform::Point powerEntry{entry.midX(), entry.midY()};

    startProgram(cloud,
                 {{"VELMORA_PUSH_PORT", std::to_string(peers.brokerPort())},
                  {"VELMORA_CA_FILE", peers.caFile()},
                  {"TOLVANE_SIGN_IN_PASSWORD", kPassword},
                  {"TOLVANE_WINDOW_SCALE", "2"}},
                 {"--sign-in", kMobile});
    ASSERT_TRUE(windowtest::waitFor([&] { return logShows("screen: LHDeviceListVC"); }, 60))
        << windowtest::readText(log());
    // Where the screen sits in the window: found by the program's own picture of the list.
    std::optional<windowtest::Offset> origin;
    ASSERT_TRUE(windowtest::waitFor(
        [&] {
            for (const auto& entry : std::filesystem::directory_iterator(screens())) {
                auto name = entry.path().filename().string();
                if (name.find("LHDeviceListVC") == std::string::npos) continue;
                auto picture = Picture::fromPNG(entry.path().string());
                auto shot = x->capture(xwindow);
                if (picture && shot) origin = windowtest::locate(*shot, *picture, 40, 120);
            }
            return origin.has_value();
        },
        10));
    windowtest::XInput input(server.display(), xwindow, *origin, kScale, nullptr);
    // The row shows online once the list has loaded: tapped until the device opens.
    ASSERT_TRUE(windowtest::waitFor(
        [&] {
            input.click(firstRow);
            return windowtest::waitFor([&] { return logShows("screen: LHMaincontrollerVC"); }, 2);
        },
        20))
        << windowtest::readText(log());
    input.click(powerEntry);
    ASSERT_TRUE(windowtest::waitFor([&] { return logShows("screen: LHTabBarController"); }, 20));

    auto at = [&](platform::Point p) {
        return windowtest::Offset{origin->x + static_cast<int>(p.x * kScale),
                                  origin->y + static_cast<int>(p.y * kScale)};
    };
    auto showsOfflinePower = [&] {
        return windowtest::differingShare(*x->capture(xwindow), *offlinePower, *origin, 24) < 0.005;
    };
    auto showsNotice = [&] {
        return windowtest::differingShare(*x->capture(xwindow), *offlineNotice, at(noticeAt), 24) < 0.01;
    };
    // Online, the power tab is not the offline one, and no notice shows.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(showsOfflinePower());
    EXPECT_FALSE(showsNotice());

    peers.dropDevice(device);
    ASSERT_TRUE(windowtest::waitFor(showsOfflinePower, 15)) << windowtest::readText(log());
    x->capture(xwindow)->writePNG(windowtest::snapshotPath("program-window-power-offline"));
    EXPECT_TRUE(logShows("overlay: LHTabBarController \"The device is offline\""));
    // Long after the passing message, and on the smart tab too.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_TRUE(showsOfflinePower());
    input.click(smartTab);
    ASSERT_TRUE(windowtest::waitFor(showsNotice, 10));
    x->capture(xwindow)->writePNG(windowtest::snapshotPath("program-window-smart-offline"));

    peers.returnDevice(device);
    EXPECT_TRUE(windowtest::waitFor([&] { return !showsNotice(); }, 15)) << "the notice goes with the device back";
}

TEST(ProgramWithoutDisplayTest, RunsHeadlessAndSaysSo) {
    testsupport::TempDir dir("program-no-display");
    std::string log = dir.path() + "/program.log",
                closed = "127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort());
    // A display that nobody serves, as on a machine without one.
    testsupport::ChildProcess program({TOLVANE_PROGRAM, "--snapshot-dir", dir.path() + "/screens"}, log,
                                      {{"DISPLAY", ":" + std::to_string(9000 + ::getpid() % 1000)},
                                       {"WAYLAND_DISPLAY", ""},
                                       {"TOLVANE_DATA_ROOT", dir.path() + "/data"},
                                       {"VELMORA_API_HOST_PRODUCTION", closed},
                                       {"VELMORA_CRASH_HOST", closed},
                                       {"VELMORA_APPSTORE_HOST", closed}});
    EXPECT_TRUE(windowtest::waitFor(
        [&] { return windowtest::readText(log).find("screen: LHLoginViewController") != std::string::npos; }, 60))
        << windowtest::readText(log);
    EXPECT_NE(windowtest::readText(log).find("no display to open; running headless"), std::string::npos);
    EXPECT_TRUE(windowtest::waitFor(
        [&] { return std::filesystem::exists(dir.path() + "/screens/001-LHLoginViewController.png"); }, 10));
    EXPECT_TRUE(program.running());
}

}  // namespace
