// The program with its window under a virtual X server: the window shows what the program's own
// pictures show, and a person's sign-in, typed and clicked with real X input, reaches the device
// list against the local cloud, its broker and a simulated air cleaner. The password typed is never
// in what the program writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <thread>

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
