// The one loop: with the window open, a repeating timer and main-queue work posted from another
// thread keep running; closing the window (or SIGTERM) ends the program with status 0 after the
// application's life-cycle notifications, in order; SIGCONT brings it to the foreground.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <csignal>
#include <thread>

#include "tests/support/TestSupport.h"
#include "tests/window/support/ChildOutput.h"
#include "tests/window/support/XClient.h"
#include "tests/window/support/XvfbServer.h"

namespace {

int countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

std::vector<std::string> notifications(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        if (l.rfind("notification ", 0) == 0) out.push_back(l.substr(13));
    }
    return out;
}

struct Ending {
    const char* name;
    bool foregroundFirst;  // SIGCONT before the end
    bool byClose;          // the window's close button, else SIGTERM
};

class WindowLoopTest : public ::testing::TestWithParam<Ending> {};

TEST_P(WindowLoopTest, TimersAndQueueWorkRunWhileTheWindowIsOpenAndTheEndIsClean) {
    const Ending& ending = GetParam();
    windowtest::XvfbServer server;
    if (!server.started()) GTEST_SKIP() << "no virtual X server: " << server.failure();
    testsupport::TempDir dir("window-loop");
    std::string log = dir.path() + "/out.log";
    testsupport::ChildProcess program({WINDOW_LOOP_PROGRAM}, log,
                                      {{"DISPLAY", server.display()}, {"GTK_A11Y", "none"}, {"WAYLAND_DISPLAY", ""}});
    windowtest::XClient x(server.display());
    ASSERT_TRUE(x.connected());
    unsigned long window = x.waitForWindow(program.pid(), 30);
    ASSERT_NE(window, 0u) << windowtest::readText(log);

    // Both keep coming while the window is up.
    auto lines = windowtest::readLines(log);
    int ticks = countPrefix(lines, "timer "), works = countPrefix(lines, "work ");
    EXPECT_TRUE(windowtest::waitFor(
        [&] {
            auto now = windowtest::readLines(log);
            return countPrefix(now, "timer ") >= ticks + 10 && countPrefix(now, "work ") >= works + 10;
        },
        20));
    EXPECT_TRUE(x.isMapped(window));

    std::vector<std::string> expected = {"UIApplicationDidFinishLaunchingNotification",
                                         "UIApplicationDidBecomeActiveNotification"};
    if (ending.foregroundFirst) {
        ::kill(program.pid(), SIGCONT);
        ASSERT_TRUE(windowtest::waitFor([&] { return notifications(windowtest::readLines(log)).size() == 4; }, 10))
            << windowtest::readText(log);
        expected.insert(expected.end(),
                        {"UIApplicationWillEnterForegroundNotification", "UIApplicationDidBecomeActiveNotification"});
    }
    if (ending.byClose) {
        x.requestClose(window);
    } else {
        ::kill(program.pid(), SIGTERM);
    }
    ASSERT_TRUE(windowtest::waitFor([&] { return !program.running(); }, 20));
    int status = program.stop();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    expected.insert(expected.end(),
                    {"UIApplicationWillResignActiveNotification", "UIApplicationDidEnterBackgroundNotification",
                     "UIApplicationWillTerminateNotification"});
    lines = windowtest::readLines(log);
    EXPECT_EQ(notifications(lines), expected);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "exit 0"), lines.end()) << windowtest::readText(log);
}

INSTANTIATE_TEST_SUITE_P(Endings, WindowLoopTest,
                         ::testing::Values(Ending{"CloseButton", false, true}, Ending{"Sigterm", false, false},
                                           Ending{"ForegroundThenClose", true, true}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

#if defined(__SANITIZE_ADDRESS__)
// Leaks inside Mesa's GL stack are not ours and do not fail a program (the sanitized programs keep
// every library mapped, so the leak checker can name it); a leak of our own, in a program that drew
// its window through that stack, still does. Mesa's zink driver is asked for: on a machine without
// a Vulkan device it fails, leaks and is unloaded before GTK falls back to another driver, which is
// how llvmpipe's own leak looks on the machines where it leaks.
TEST(WindowLeakCheckTest, ALeakOfOursStillFailsAProgramThatDrewThroughGL) {
    windowtest::XvfbServer server;
    if (!server.started()) GTEST_SKIP() << "no virtual X server: " << server.failure();
    testsupport::TempDir dir("window-leak");
    std::string log = dir.path() + "/out.log";
    testsupport::ChildProcess program({WINDOW_LOOP_PROGRAM}, log,
                                      {{"DISPLAY", server.display()},
                                       {"GTK_A11Y", "none"},
                                       {"WAYLAND_DISPLAY", ""},
                                       {"WINDOW_LOOP_LEAK", "1"},
                                       {"GALLIUM_DRIVER", "zink"}});
    windowtest::XClient x(server.display());
    ASSERT_TRUE(x.connected());
    unsigned long window = x.waitForWindow(program.pid(), 30);
    ASSERT_NE(window, 0u) << windowtest::readText(log);
    ASSERT_TRUE(
        windowtest::waitFor([&] { return windowtest::readText(log).find("timer 3") != std::string::npos; }, 20));
    x.requestClose(window);
    ASSERT_TRUE(windowtest::waitFor([&] { return !program.running(); }, 20));
    int status = program.stop();

    std::string out = windowtest::readText(log);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_NE(WEXITSTATUS(status), 0) << out;
    EXPECT_NE(out.find("LeakSanitizer: detected memory leaks"), std::string::npos) << out;
    EXPECT_NE(out.find("loseAnAllocationOnPurpose"), std::string::npos) << out;
    // Only our one allocation: nothing of the GL driver's is reported, whether or not it leaked.
    EXPECT_EQ(out.find("<unknown module>"), std::string::npos) << out;
    EXPECT_NE(out.find("SUMMARY: AddressSanitizer: 128 byte(s) leaked in 1 allocation(s)."), std::string::npos) << out;
}
#endif

}  // namespace
