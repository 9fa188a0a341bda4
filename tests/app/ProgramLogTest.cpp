// The program's log as a person running it meets it: the terminal shows the screens, the messages
// over them, the sign-in and warnings; the log file under the data root keeps every line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "tests/app/ProgramProcess.h"

namespace {

using apptest::contents;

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
    std::string terminal = root.path() + "/terminal.txt";
    std::string file = root.path() + "/data/Library/Logs/TolvaneAirCleaner.log";
    auto program = apptest::startOffline(root.path(), {"--headless", "--sign-in", "13800000000"}, terminal,
                                         {{"TOLVANE_SIGN_IN_PASSWORD", "pw-9"}});
    ASSERT_TRUE(apptest::terminalShows(*program, terminal, "login: sign-in failed"));
    EXPECT_EQ(program->stop(10.0), 0);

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
