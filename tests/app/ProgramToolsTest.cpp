// What the headless program offers a person: a log line and a picture for each screen change, and
// the sign-in on their behalf.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/Classes/DeviceList/LHDeviceListVC.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "app/Linux/AutoSignIn.h"
#include "app/Linux/ScreenRecorder.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "sdk/Tool/NSString+VLCategory.h"
#include "tests/app/AppScreenTest.h"

namespace {

// Adds nothing to AppScreenTest: each test below runs the program's screens in-process under that
// harness, moving its clock with advance and scripting the loopback cloud with reply and requests.
class ProgramToolsTest : public apptest::AppScreenTest {};

// The colour of a written picture at a point of the window (the pictures have two pixels a point).
std::optional<platform::Color> pictureColorAt(const std::string& path, platform::Point p) {
    // The picture is read back through the platform's own image loading; a missing or unreadable
    // file gives no colour instead of failing here.
    auto image = platform::Image::imageWithContentsOfFile(path);
    if (!image) return std::nullopt;
    auto view = std::make_shared<platform::ImageView>(image);
    // The image sits in a view that is snapshotted at scale 1, so snapshot coordinates are picture
    // pixels. A window point p is then pixel (2·p.x, 2·p.y): for example, point (100, 150) is read
    // at pixel (200, 300).
    auto shot = platform::Snapshot::ofView(view, 1.0);
    return shot ? shot->colorAt({p.x * 2, p.y * 2}) : std::nullopt;
}

// Dark means that all three channels are under 0.35. An absent colour counts as not dark, so a
// negative check would also pass on a missing picture; callers therefore first assert that the
// files exist.
bool isDark(const std::optional<platform::Color>& c) {
    return c && c->red() < 0.35 && c->green() < 0.35 && c->blue() < 0.35;
}

TEST_F(ProgramToolsTest, EachScreenChangeIsLoggedAndPictured) {
    testsupport::TempDir pictures("screens");
    testsupport::LogCapture log;
    // Kept in a variable for the whole test. The files it writes are numbered in order of screen
    // change and named after the screen's class, as the checks below expect.
    auto recorder = ScreenRecorder::start(pictures.path());
    auto navigation = showScene("loginVC");
    advance(0.3);
    advance(0.3);
    EXPECT_TRUE(log.contains("screen: LHLoginViewController"));
    // Pushed without animation, so one 0.3 s step is enough for the list to become the shown
    // screen and be logged with its title.
    navigation->pushViewController(std::make_shared<LHDeviceListVC>(), false);
    advance(0.3);
    EXPECT_TRUE(log.contains("screen: LHDeviceListVC \"My devices\""));
    EXPECT_TRUE(std::filesystem::is_regular_file(pictures.path() + "/001-LHLoginViewController.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(pictures.path() + "/002-LHDeviceListVC.png"));
    // One picture per screen change (the list, signed in nowhere, also tells that its load failed,
    // pictured as an overlay of its own).
    long screens = 0;
    for (const auto& entry : std::filesystem::directory_iterator(pictures.path())) {
        // The bool adds as 0 or 1, so screens counts only the files that are not overlay pictures.
        screens += !entry.path().filename().string().ends_with("-overlay.png");
    }
    EXPECT_EQ(screens, 2);
}

TEST_F(ProgramToolsTest, SignInOnAPersonsBehalfWaitsForTheSignInScreenAndUsesIt) {
    // The scripted cloud answers sign-in with code "0" and a 32-character token. This is set up
    // before anything can send the request.
    reply("/user/login", "0", {{"access_token", std::string(32, 'b')}, {"expires_in", "7200"}});
    // Started before any sign-in screen exists: the helper must wait for one, not fail or send at
    // once.
    auto signIn = AutoSignIn::start("13800000000", "Secret123");
    advance(0.5);
    EXPECT_TRUE(requests("/user/login").empty()) << "no sign-in screen yet";
    showScene("loginVC");
    advance(0.3);
    ASSERT_TRUE(waitForRequests("/user/login"));
    EXPECT_EQ(requests("/user/login").at(0).form.at("account"), "13800000000");
    // The password is sent as its MD5 text, not as typed.
    EXPECT_EQ(requests("/user/login").at(0).form.at("password"), VLCategory::MD5("Secret123"));
    // Two screens on the stack show that the sign-in succeeded and a screen was pushed after the
    // sign-in screen.
    ASSERT_TRUE(pumpUntil([&] { return navigationStack().size() == 2; }));
    // A further second of the clock must bring no second request: the helper signs in only once.
    advance(1.0);
    EXPECT_EQ(requests("/user/login").size(), 1u) << "once";
}

TEST_F(ProgramToolsTest, AWrongPasswordIsLoggedAndPicturedOverTheSignInScreen) {
    testsupport::TempDir pictures("screens");
    testsupport::LogCapture log;
    // The cloud answers code 20007, which the test expects to show the wrong-password message
    // checked below.
    reply("/user/login", "20007");
    auto recorder = ScreenRecorder::start(pictures.path());
    showScene("loginVC");
    advance(0.3);
    // Unlike the test above, the sign-in screen is already up here, so the helper acts on it
    // without waiting.
    auto signIn = AutoSignIn::start("13800000000", "Wrong123");
    advance(0.3);
    ASSERT_TRUE(waitForRequests("/user/login"));
    EXPECT_TRUE(log.contains("overlay: LHLoginViewController \"Signing in…\""));
    EXPECT_TRUE(log.contains("overlay: LHLoginViewController \"Wrong mobile number or password\""));
    EXPECT_TRUE(log.contains("login: sign-in failed, code 20007"));
    // There are three pictures in order: the screen itself, then one overlay each for the waiting
    // message and for the error message. Overlay files take the screen's name followed by
    // -overlay.
    std::string screen = pictures.path() + "/001-LHLoginViewController.png";
    std::string waiting = pictures.path() + "/002-LHLoginViewController-overlay.png";
    std::string wrong = pictures.path() + "/003-LHLoginViewController-overlay.png";
    ASSERT_TRUE(std::filesystem::is_regular_file(screen));
    ASSERT_TRUE(std::filesystem::is_regular_file(waiting));
    ASSERT_TRUE(std::filesystem::is_regular_file(wrong));
    // The message's dark box sits in the middle of the window, where the screen alone is light.
    platform::Point middle{window()->bounds().midX(), window()->bounds().midY()};
    EXPECT_FALSE(isDark(pictureColorAt(screen, middle)));
    EXPECT_TRUE(isDark(pictureColorAt(wrong, middle)));
    // The overlay goes by itself and is not pictured again.
    advance(1.5);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pictures.path()), {}), 3);
}

TEST_F(ProgramToolsTest, AnUnreachableCloudLeavesATraceInTheLog) {
    testsupport::LogCapture log;
    // With the loopback server stopped, the sign-in request cannot connect; the failure is
    // expected in the log with code -1004.
    server->stop();
    // With nullopt there is no picture folder, so only log lines are made; the overlay is still
    // logged.
    auto recorder = ScreenRecorder::start(std::nullopt);
    showScene("loginVC");
    auto signIn = AutoSignIn::start("13800000000", "Secret123");
    advance(0.3);
    // The loop is pumped until the failure is logged, since a failed connection ends in its own
    // time and not after a fixed step.
    ASSERT_TRUE(pumpUntil([&] { return log.contains("login: sign-in failed"); }));
    EXPECT_TRUE(log.contains("overlay: LHLoginViewController \"Signing in…\""));
    EXPECT_TRUE(log.contains("code -1004"));
}

TEST_F(ProgramToolsTest, AnUnusablePictureFolderIsToldWhy) {
    testsupport::TempDir scratch("screens");
    std::string file = scratch.path() + "/a-file";
    std::ofstream(file) << "x";
    struct Case {
        std::string dir;
        bool usable;
    };
    // A missing nested path and an existing folder are usable; the first must be created. A
    // regular file, a path under that file, and a new folder inside /proc are not usable.
    const Case cases[] = {
        {scratch.path() + "/new/nested", true},  {scratch.path(), true}, {file, false}, {file + "/below", false},
        {"/proc/velmora-no-such-folder", false},
    };
    for (const auto& c : cases) {
        // prepareFolder gives nullopt for a usable folder and otherwise the problem's text. That
        // text must not be empty, so that a reason can be shown.
        auto problem = ScreenRecorder::prepareFolder(c.dir);
        EXPECT_EQ(!problem, c.usable) << c.dir << ": " << problem.value_or("");
        if (problem) {
            EXPECT_FALSE(problem->empty()) << c.dir;
        }
    }
    // Preparing the missing path created it together with its parent.
    EXPECT_TRUE(std::filesystem::is_directory(scratch.path() + "/new/nested"));
    // Nothing of the probe stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path() + "/new/nested"), {}), 0);
}

TEST_F(ProgramToolsTest, TheProgramRefusesAnUnusablePictureFolderWithAMessage) {
    testsupport::TempDir scratch("screens");
    std::string file = scratch.path() + "/a-file";
    std::ofstream(file) << "x";
    // Runs the real binary through the shell, with the data root in the scratch folder and stderr
    // joined to stdout. --snapshot-dir points below a regular file, which cannot become a folder.
    // The single quotes keep paths with blanks whole.
    std::string command = std::string("TOLVANE_DATA_ROOT='") + scratch.path() + "/data' '" + TOLVANE_PROGRAM +
                          "' --snapshot-dir '" + file + "/below' 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_TRUE(out);
    std::string text;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
    int status = ::pclose(out);
    // The program must end by exiting, not by a signal such as an abort, and with a non-zero
    // status.
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_NE(WEXITSTATUS(status), 0) << text;
    EXPECT_NE(text.find("cannot write pictures to --snapshot-dir " + file + "/below"), std::string::npos) << text;
    // No "terminate" in the output rules out ending by an uncaught C++ exception, whose default
    // handler prints that word.
    EXPECT_EQ(text.find("terminate"), std::string::npos) << text;
}

}  // namespace
