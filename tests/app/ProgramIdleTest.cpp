// The program as a person runs it, left alone on its sign-in screen: it sleeps until something
// happens (no run-loop, screen-watching or sign-in polling), and SIGTERM ends it cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/app/ProgramProcess.h"

namespace {

using apptest::contents;

TEST(ProgramIdleTest, IdleProgramSleepsOnItsSignInScreen) {
    testsupport::TempDir root("idle-program");
    std::string log = root.path() + "/program.log";
    auto program = apptest::startOffline(root.path(), {"--snapshot-dir", root.path() + "/screens"}, log);
    ASSERT_TRUE(apptest::terminalShows(*program, log, "screen: LHLoginViewController"));
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the start-up's requests have failed by now
    long before = testsupport::sleepsSoFar(program->pid());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    long wakes = testsupport::sleepsSoFar(program->pid()) - before;
    EXPECT_LE(wakes, 6 + 3 * testsupport::kSanitizerWakesPerSecond) << "times the idle program woke in 3 s";
    EXPECT_EQ(program->stop(10.0), 0) << contents(log);
}

}  // namespace
