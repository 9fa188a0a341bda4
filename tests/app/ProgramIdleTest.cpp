// The program as a person runs it, left alone on its sign-in screen: it sleeps until something
// happens (no run-loop, screen-watching or sign-in polling), SIGTERM ends it cleanly, and without a
// window it never loads the window's library.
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

// GTK and the libraries it brings are mapped only by a program that opens its window: not with
// --headless (even where a display is named), nor where no display is named at all.
TEST(ProgramIdleTest, AProgramWithoutAWindowMapsNoGtkLibrary) {
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::pair<std::string, std::string>>>> runs = {
        {{"--headless"}, {{"DISPLAY", ":65000"}}},
        {{}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"GDK_BACKEND", ""}}},
    };
    for (const auto& [arguments, environment] : runs) {
        testsupport::TempDir root("idle-program");
        std::string log = root.path() + "/program.log";
        std::vector<std::string> args{"--snapshot-dir", root.path() + "/screens"};
        args.insert(args.end(), arguments.begin(), arguments.end());
        auto program = apptest::startOffline(root.path(), args, log, environment);
        ASSERT_TRUE(apptest::terminalShows(*program, log, "screen: LHLoginViewController"));
        std::string maps = contents("/proc/" + std::to_string(program->pid()) + "/maps");
        ASSERT_NE(maps.find("libplatform.so"), std::string::npos) << "the map was read";
        for (const char* library : {"libgtk-4", "libplatform_window"}) {
            EXPECT_EQ(maps.find(library), std::string::npos)
                << library << " is mapped" << (arguments.empty() ? " with no display named" : " headless");
        }
        EXPECT_EQ(program->stop(10.0), 0) << contents(log);
    }
}

}  // namespace
