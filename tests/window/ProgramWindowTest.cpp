// The program with its window under a virtual X server: the window shows the launch screen while
// the program starts, then what the program's own pictures show; the user agreement scrolls to its
// end; and a person's sign-in, typed and clicked with real X input, reaches the device list against
// the local cloud, its broker and a simulated air cleaner. The password typed is never in what the
// program writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/Classes/Login/LHLoginViewController.h"
#include "app/Classes/Other/AppDelegate.h"
#include "app/Linux/Identity.h"
#include "platform/ProgramIdentity.h"
#include "platform/ui/LaunchScreen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/WebView.h"
#include "tests/localcloud/support/LocalCloudPeers.h"
#include "tests/support/ScreenHarness.h"
#include "tests/window/support/ChildOutput.h"
#include "tests/window/support/XClient.h"
#include "tests/window/support/XInput.h"
#include "tests/window/support/XvfbServer.h"

namespace {

using windowtest::Picture;

constexpr const char* kMobile = "13800000000";
constexpr const char* kPassword = "pw-typed-by-hand-7";
constexpr const char* kWrongPassword = "not-the-pw-3";
constexpr const char* kDevice = "105B0000000000A1";
constexpr const char* kDeviceKey = "demo-device-key";

class ProgramWindowTest : public testsupport::ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        platform::ProgramIdentity::set(programIdentity());
        if (!server.started()) GTEST_SKIP() << "no virtual X server: " << server.failure();
    }

    // Starts the program on the virtual display with `extra` settings; `cloud` is where its cloud
    // hosts point (a closed port when there is no cloud).
    void startProgram(const std::string& cloud, std::vector<std::pair<std::string, std::string>> extra) {
        std::vector<std::pair<std::string, std::string>> env = {
            {"DISPLAY", server.display()},
            {"WAYLAND_DISPLAY", ""},
            {"GTK_A11Y", "none"},
            {"TOLVANE_DATA_ROOT", dir.path() + "/data"},
            {"TOLVANE_LANGUAGES", "en-US"},
            {"TOLVANE_REGION", "US"},
            {"TOLVANE_WIFI_SSID", "HomeNet"},
            {"VELMORA_API_HOST_PRODUCTION", cloud},
            {"VELMORA_API_HOST_TEST", cloud},
            {"VELMORA_CRASH_HOST", cloud},
            {"VELMORA_APPSTORE_HOST", cloud},
            {"VELMORA_PUSH_HOST_PRODUCTION", "127.0.0.1"},
            {"VELMORA_PUSH_HOST_TEST", "127.0.0.1"},
        };
        env.insert(env.end(), extra.begin(), extra.end());
        // The program laid out in this process for the geometry is pointed at the same place.
        for (const auto& [name, value] : env) {
            if (name.rfind("VELMORA_", 0) == 0) ::setenv(name.c_str(), value.c_str(), 1);
        }
        program = std::make_unique<testsupport::ChildProcess>(
            std::vector<std::string>{TOLVANE_PROGRAM, "--snapshot-dir", screens()}, log(), env);
        x = std::make_unique<windowtest::XClient>(server.display());
        ASSERT_TRUE(x->connected());
        xwindow = x->waitForWindow(program->pid(), 60);
        ASSERT_NE(xwindow, 0u) << windowtest::readText(log());
    }

    void TearDown() override {
        if (program) program->stop();
        ScreenHarness::TearDown();
    }

    std::string log() const { return dir.path() + "/program.log"; }
    std::string screens() const { return dir.path() + "/screens"; }
    bool logShows(const std::string& fragment) const {
        return windowtest::readText(log()).find(fragment) != std::string::npos;
    }

    windowtest::XvfbServer server;
    testsupport::TempDir dir{"program-window"};
    std::unique_ptr<testsupport::ChildProcess> program;
    std::unique_ptr<windowtest::XClient> x;
    unsigned long xwindow = 0;
};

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
    auto centre = [](const std::shared_ptr<platform::View>& v) {
        auto b = v->bounds();
        return v->convertPointToView({b.midX(), b.midY()}, nullptr);
    };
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
    for (const char* typed : {kPassword, kWrongPassword}) {
        EXPECT_EQ(windowtest::readText(log()).find(typed), std::string::npos) << "a password was written out";
    }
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
    auto centre = [](const std::shared_ptr<platform::View>& v) {
        auto b = v->bounds();
        return v->convertPointToView({b.midX(), b.midY()}, nullptr);
    };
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
