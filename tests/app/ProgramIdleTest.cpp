// The program as a person runs it, left alone on its sign-in screen: it sleeps until something
// happens (no run-loop, screen-watching or sign-in polling), and SIGTERM ends it cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/TestSupport.h"

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ProgramIdleTest, IdleProgramSleepsOnItsSignInScreen) {
    testsupport::TempDir root("idle-program");
    std::string nowhere = "127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort());
    std::string log = root.path() + "/program.log";
    testsupport::ChildProcess program({TOLVANE_PROGRAM, "--snapshot-dir", root.path() + "/screens"}, log,
                                      {{"TOLVANE_DATA_ROOT", root.path() + "/data"},
                                       {"TOLVANE_LANGUAGES", "en-US"},
                                       {"TOLVANE_WIFI_SSID", ""},
                                       {"VELMORA_API_HOST_PRODUCTION", nowhere},
                                       {"VELMORA_API_HOST_TEST", nowhere},
                                       {"VELMORA_CRASH_HOST", nowhere},
                                       {"VELMORA_APPSTORE_HOST", nowhere},
                                       {"VELMORA_PUSH_HOST_PRODUCTION", "127.0.0.1"},
                                       {"VELMORA_PUSH_HOST_TEST", "127.0.0.1"}});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (contents(log).find("screen: LHLoginViewController") == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << contents(log);
        ASSERT_TRUE(program.running()) << contents(log);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the start-up's requests have failed by now
    long before = testsupport::sleepsSoFar(program.pid());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    long wakes = testsupport::sleepsSoFar(program.pid()) - before;
    EXPECT_LE(wakes, 6 + 3 * testsupport::kSanitizerWakesPerSecond) << "times the idle program woke in 3 s";
    EXPECT_EQ(program.stop(10.0), 0) << contents(log);
}

}  // namespace
