// The program as a person runs it, left alone on its sign-in screen: it sleeps until something
// happens (no run-loop, screen-watching or sign-in polling), SIGTERM ends it cleanly, and without a
// window it never loads the window's library.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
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

// The program started with its cloud, crash collector and store at a closed port, once its sign-in
// screen is up.
class IdleProgram {
public:
    IdleProgram(std::vector<std::string> arguments, std::vector<std::pair<std::string, std::string>> environment) {
        std::string nowhere = "127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort());
        std::vector<std::string> argv{TOLVANE_PROGRAM, "--snapshot-dir", root_.path() + "/screens"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        environment.insert(environment.end(), {{"TOLVANE_DATA_ROOT", root_.path() + "/data"},
                                               {"TOLVANE_LANGUAGES", "en-US"},
                                               {"TOLVANE_WIFI_SSID", ""},
                                               {"VELMORA_API_HOST_PRODUCTION", nowhere},
                                               {"VELMORA_API_HOST_TEST", nowhere},
                                               {"VELMORA_CRASH_HOST", nowhere},
                                               {"VELMORA_APPSTORE_HOST", nowhere},
                                               {"VELMORA_PUSH_HOST_PRODUCTION", "127.0.0.1"},
                                               {"VELMORA_PUSH_HOST_TEST", "127.0.0.1"}});
        program_ = std::make_unique<testsupport::ChildProcess>(argv, log(), environment);
    }

    std::string log() const { return root_.path() + "/program.log"; }
    testsupport::ChildProcess& program() { return *program_; }

    ::testing::AssertionResult showsSignIn() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (contents(log()).find("screen: LHLoginViewController") == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || !program_->running())
                return ::testing::AssertionFailure() << contents(log());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return ::testing::AssertionSuccess();
    }

private:
    testsupport::TempDir root_{"idle-program"};
    std::unique_ptr<testsupport::ChildProcess> program_;
};

TEST(ProgramIdleTest, IdleProgramSleepsOnItsSignInScreen) {
    IdleProgram idle({}, {});
    ASSERT_TRUE(idle.showsSignIn());
    auto& program = idle.program();
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the start-up's requests have failed by now
    long before = testsupport::sleepsSoFar(program.pid());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    long wakes = testsupport::sleepsSoFar(program.pid()) - before;
    EXPECT_LE(wakes, 6 + 3 * testsupport::kSanitizerWakesPerSecond) << "times the idle program woke in 3 s";
    EXPECT_EQ(program.stop(10.0), 0) << contents(idle.log());
}

// GTK and the libraries it brings are mapped only by a program that opens its window: not with
// --headless (even where a display is named), nor where no display is named at all.
TEST(ProgramIdleTest, AProgramWithoutAWindowMapsNoGtkLibrary) {
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::pair<std::string, std::string>>>> runs = {
        {{"--headless"}, {{"DISPLAY", ":65000"}}},
        {{}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"GDK_BACKEND", ""}}},
    };
    for (const auto& [arguments, environment] : runs) {
        IdleProgram idle(arguments, environment);
        ASSERT_TRUE(idle.showsSignIn());
        std::string maps = contents("/proc/" + std::to_string(idle.program().pid()) + "/maps");
        ASSERT_NE(maps.find("libplatform.so"), std::string::npos) << "the map was read";
        for (const char* library : {"libgtk-4", "libplatform_window"}) {
            EXPECT_EQ(maps.find(library), std::string::npos)
                << library << " is mapped" << (arguments.empty() ? " with no display named" : " headless");
        }
        EXPECT_EQ(idle.program().stop(10.0), 0) << contents(idle.log());
    }
}

}  // namespace
