// The program's log as a person running it meets it: the terminal shows the screens, the messages
// over them, the sign-in and warnings; the log file under the data root keeps every line.
#include <gtest/gtest.h>

#include <sys/stat.h>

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

// The program's own lines ("<stamp> TolvaneAirCleaner[<pid>] <message>"), without their stamps.
std::vector<std::string> programLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        auto mark = line.find(" TolvaneAirCleaner[");
        if (mark != std::string::npos) lines.push_back(line.substr(mark + 1));
    }
    return lines;
}

TEST(ProgramLogTest, TheTerminalShowsWhatAPersonFollowsAndTheLogFileKeepsEveryLine) {
    testsupport::TempDir root("program-log");
    std::string nowhere = "127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort());
    std::string terminal = root.path() + "/terminal.txt";
    std::string file = root.path() + "/data/Library/Logs/TolvaneAirCleaner.log";
    testsupport::ChildProcess program({TOLVANE_PROGRAM, "--headless", "--sign-in", "13800000000"}, terminal,
                                      {{"TOLVANE_DATA_ROOT", root.path() + "/data"},
                                       {"TOLVANE_LANGUAGES", "en-US"},
                                       {"TOLVANE_WIFI_SSID", ""},
                                       {"TOLVANE_SIGN_IN_PASSWORD", "pw-9"},
                                       {"VELMORA_API_HOST_PRODUCTION", nowhere},
                                       {"VELMORA_API_HOST_TEST", nowhere},
                                       {"VELMORA_CRASH_HOST", nowhere},
                                       {"VELMORA_APPSTORE_HOST", nowhere},
                                       {"VELMORA_PUSH_HOST_PRODUCTION", "127.0.0.1"},
                                       {"VELMORA_PUSH_HOST_TEST", "127.0.0.1"}});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (contents(terminal).find("login: sign-in failed") == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << contents(terminal);
        ASSERT_TRUE(program.running()) << contents(terminal);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(program.stop(10.0), 0);

    auto shown = programLines(contents(terminal));
    auto kept = programLines(contents(file));
    std::string keptText = contents(file);
    // On the terminal: the screen, the messages, the sign-in; nothing else of the program's.
    for (const char* expected : {"screen: LHLoginViewController", "overlay: LHLoginViewController \"Signing in…\"",
                                 "login: signing in as 13800000000", "login: sign-in failed, code -1004"}) {
        EXPECT_NE(contents(terminal).find(expected), std::string::npos) << expected << "\n" << contents(terminal);
    }
    for (const auto& line : shown) {
        auto message = line.substr(line.find("] ") + 2);
        bool followed = false;
        for (const char* prefix : {"screen: ", "overlay: ", "login: ", "warning: "}) {
            followed = followed || message.rfind(prefix, 0) == 0;
        }
        EXPECT_TRUE(followed) << "on the terminal: " << line;
        EXPECT_NE(keptText.find(line), std::string::npos) << "not in the log file: " << line;
    }
    // The file keeps what the terminal leaves out: here the crash collector's address, said at start.
    EXPECT_GT(kept.size(), shown.size());
    EXPECT_NE(keptText.find("/kscrash?key="), std::string::npos) << keptText;
    EXPECT_EQ(contents(terminal).find("/kscrash?key="), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "it names the account signed in";
}

}  // namespace
