// The program with its window under a virtual X server: the window shows the launch screen while
// the program starts, then what the program's own pictures show; the user agreement scrolls to its
// end; a person's sign-in, typed and clicked with real X input, reaches the device list against the
// local cloud, its broker and a simulated air cleaner; the password typed is never in what the
// program writes. A device that drops off shows as offline on the control tabs for as long as it is
// gone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/Classes/DeviceList/LHDeviceListVC.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHMaincontrollerVC.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "app/Classes/Other/TaBar/LHTabBar.h"
#include "app/Classes/Other/TaBar/LHTabBarController.h"
#include "platform/UserDefaults.h"
#include "platform/ui/LaunchScreen.h"
#include "platform/ui/WebView.h"
#include "tests/support/LocalCloudPeers.h"
#include "tests/window/ProgramWindowTest.h"

namespace {

using windowtest::Picture;

constexpr const char* kWrongPassword = "not-the-pw-3";

TEST_F(ProgramWindowTest, TheWindowShowsTheSignInScreenAsTheProgramsPictureDoes) {
    startProgram("127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort()), {{"TOLVANE_WINDOW_SCALE", "2"}});
    std::string picture = screens() + "/001-LHLoginViewController.png";
    ASSERT_TRUE(windowtest::waitFor([&] { return std::filesystem::exists(picture); }, 60))
        << windowtest::readText(log());
    auto expected = Picture::fromPNG(picture);
    ASSERT_TRUE(expected);
    waitForPicture(*expected);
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
    waitForPicture(*expected);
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

// From its first frame until the sign-in screen, while the program launches (its 2 s pause
// included), the window shows the launch screen: never a blank window.
TEST_F(ProgramWindowTest, TheFirstFrameIsTheLaunchScreen) {
    std::string launchPath = dir.path() + "/launch-expected.png";
    ASSERT_TRUE(platform::LaunchScreen::image()) << "the bundle names a launch image";
    platform::LaunchScreen::picture(1.0)->writePNG(launchPath);
    auto launch = Picture::fromPNG(launchPath);
    ASSERT_TRUE(launch);

    startProgram("127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort()), {{"TOLVANE_WINDOW_SCALE", "1"}});
    auto blankWhite = [](const Picture& shot) {
        for (int y = 0; y < shot.height(); y += 3) {
            for (int x = 0; x < shot.width(); x += 3) {
                if (shot.rgb(x, y) != 0xFFFFFF) return false;
            }
        }
        return true;
    };
    // Pictures of the window as fast as they come, until the sign-in screen is in front.
    std::string seen;  // L: the launch screen, W: a blank white window, O: anything else
    auto started = std::chrono::steady_clock::now();
    double launchSeconds = 0;
    std::optional<std::chrono::steady_clock::time_point> firstLaunch;
    while (std::chrono::steady_clock::now() - started < std::chrono::seconds(60)) {
        bool signInShown = logShows("screen: LHLoginViewController");
        auto shot = x->capture(xwindow);
        ASSERT_TRUE(shot);
        auto at = windowtest::locate(*shot, *launch, 40, 120);
        char kind = at && windowtest::differingShare(*shot, *launch, *at, 24) < 0.005 ? 'L'
                    : blankWhite(*shot)                                               ? 'W'
                                                                                      : 'O';
        if (seen.empty() || seen.back() != kind) seen += kind;
        if (kind == 'L') {
            if (!firstLaunch) firstLaunch = std::chrono::steady_clock::now();
            launchSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - *firstLaunch).count();
        }
        if (signInShown && kind != 'L') break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    x->capture(xwindow)->writePNG(windowtest::snapshotPath("program-window-after-launch"));
    // Before its first frame the window may show nothing yet (O); its first frame is the launch
    // screen, which stays until the sign-in screen replaces it.
    auto first = seen.find_first_not_of('O');
    ASSERT_NE(first, std::string::npos) << seen;
    EXPECT_EQ(seen.substr(first, 2), "LO") << "seen: " << seen;
    EXPECT_EQ(seen.find('W'), std::string::npos) << "a blank window showed: " << seen;
    EXPECT_GT(launchSeconds, 1.0) << "the launch screen shows through the launch's pause";
    EXPECT_TRUE(logShows("screen: LHLoginViewController"));
}

// The user agreement, reached from the sign-in screen by clicks, scrolls with a drag and the wheel
// down to its last line.
TEST_F(ProgramWindowTest, TheAgreementScrollsToItsLastLine) {
    // Where to click and what the page looks like, laid out by the same view model here.
    ASSERT_TRUE(launch(std::make_shared<AppDelegate>()));
    window()->layoutIfNeeded();
    auto picture = [&](const std::string& name) {
        std::string path = dir.path() + "/" + name + ".png";
        platform::Snapshot::ofView(window(), 1.0)->writePNG(path);
        return Picture::fromPNG(path);
    };
    auto signIn = picture("sign-in");
    auto registerButton = findText("Register");
    ASSERT_TRUE(registerButton);
    auto registerAt = centre(registerButton);
    ASSERT_TRUE(tap(registerButton));
    auto agreementButton = findText("User Agreement");
    ASSERT_TRUE(agreementButton);
    auto agreementAt = centre(agreementButton);
    ASSERT_TRUE(tap(agreementButton));
    auto page = std::dynamic_pointer_cast<platform::WebView>(navigationStack().back()->view());
    ASSERT_TRUE(page);
    auto scroll = page->scrollView();
    auto top = picture("agreement-top");
    const double dragged = 100;
    scroll->setContentOffset({0, scroll->minimumContentOffset().y + dragged});
    auto afterDrag = picture("agreement-dragged");
    scroll->setContentOffset(scroll->maximumContentOffset());
    auto end = picture("agreement-end");
    ASSERT_TRUE(signIn && top && afterDrag && end);
    ASSERT_GT(scroll->maximumContentOffset().y, scroll->minimumContentOffset().y + dragged + 40)
        << "the drag leaves some of the page for the wheel";
    // The page's last line is the end of the Chinese text.
    std::string text = page->text();
    text.erase(text.find_last_not_of(" \n") + 1);
    EXPECT_TRUE(text.ends_with("不会出售您的数据。")) << text;

    startProgram("127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort()), {{"TOLVANE_WINDOW_SCALE", "1"}});
    ASSERT_TRUE(windowtest::waitFor([&] { return logShows("screen: LHLoginViewController"); }, 60))
        << windowtest::readText(log());
    std::optional<windowtest::Offset> at;
    ASSERT_TRUE(windowtest::waitFor(
        [&] { return (at = windowtest::locate(*x->capture(xwindow), *signIn, 40, 120)).has_value(); }, 10));
    auto shows = [&](const Picture& expected) {
        return windowtest::differingShare(*x->capture(xwindow), expected, *at, 24) < 0.005;
    };
    windowtest::XInput input(server.display(), xwindow, *at, 1.0, nullptr);
    input.click(registerAt);
    ASSERT_TRUE(windowtest::waitFor([&] { return logShows("screen: LHRegisterVC"); }, 10))
        << windowtest::readText(log());
    input.click(agreementAt);
    ASSERT_TRUE(windowtest::waitFor([&] { return logShows("screen: LHAgreementVC"); }, 10))
        << windowtest::readText(log());
    ASSERT_TRUE(windowtest::waitFor([&] { return shows(*top); }, 10)) << "the page opens at its top";

    // A finger's drag moves the page by as much as the finger moved.
    input.drag({187, 500}, {187, 500 - dragged}, 10);
    EXPECT_TRUE(windowtest::waitFor([&] { return shows(*afterDrag); }, 10)) << "the page follows the drag";
    x->capture(xwindow)->writePNG(windowtest::snapshotPath("program-window-agreement-dragged"));
    // The wheel takes it the rest of the way, and no further.
    int notches = 0;
    while (!shows(*end) && notches < 100) {
        input.wheel({187, 400}, 2);
        notches += 2;
        windowtest::waitFor([&] { return shows(*end); }, 0.3);
    }
    x->capture(xwindow)->writePNG(windowtest::snapshotPath("program-window-agreement-end"));
    EXPECT_TRUE(shows(*end)) << "the last line is reached";
    input.wheel({187, 400}, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(shows(*end)) << "the page stops at its end";
}

TEST(ProgramWithoutDisplayTest, RunsHeadlessAndSaysSo) {
    testsupport::TempDir dir("program-no-display");
    testsupport::ClosedPort closedPort;
    std::string log = dir.path() + "/program.log", closed = closedPort.host();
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
