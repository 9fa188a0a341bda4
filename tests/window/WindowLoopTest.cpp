// The one loop: with the window open, a repeating timer and main-queue work posted from another
// thread keep running; closing the window (or SIGTERM) ends the program with status 0 after the
// application's life-cycle notifications, in order; SIGCONT brings it to the foreground.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/TestSupport.h"
#include "tests/window/support/XClient.h"
#include "tests/window/support/XvfbServer.h"

namespace {

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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

bool waitFor(const std::function<bool()>& condition, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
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
    ASSERT_NE(window, 0u) << readAll(log);

    // Both keep coming while the window is up.
    auto lines = readLines(log);
    int ticks = countPrefix(lines, "timer "), works = countPrefix(lines, "work ");
    EXPECT_TRUE(waitFor(
        [&] {
            auto now = readLines(log);
            return countPrefix(now, "timer ") >= ticks + 10 && countPrefix(now, "work ") >= works + 10;
        },
        20));
    EXPECT_TRUE(x.isMapped(window));

    std::vector<std::string> expected = {"UIApplicationDidFinishLaunchingNotification",
                                         "UIApplicationDidBecomeActiveNotification"};
    if (ending.foregroundFirst) {
        ::kill(program.pid(), SIGCONT);
        ASSERT_TRUE(waitFor([&] { return notifications(readLines(log)).size() == 4; }, 10)) << readAll(log);
        expected.insert(expected.end(),
                        {"UIApplicationWillEnterForegroundNotification", "UIApplicationDidBecomeActiveNotification"});
    }
    if (ending.byClose) {
        x.requestClose(window);
    } else {
        ::kill(program.pid(), SIGTERM);
    }
    ASSERT_TRUE(waitFor([&] { return !program.running(); }, 20));
    int status = program.stop();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    expected.insert(expected.end(),
                    {"UIApplicationWillResignActiveNotification", "UIApplicationDidEnterBackgroundNotification",
                     "UIApplicationWillTerminateNotification"});
    lines = readLines(log);
    EXPECT_EQ(notifications(lines), expected);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "exit 0"), lines.end()) << readAll(log);
}

INSTANTIATE_TEST_SUITE_P(Endings, WindowLoopTest,
                         ::testing::Values(Ending{"CloseButton", false, true}, Ending{"Sigterm", false, false},
                                           Ending{"ForegroundThenClose", true, true}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
