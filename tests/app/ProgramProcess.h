#pragma once
// The program binary started as a person starts it, with its own data root and its cloud, crash and
// store hosts pointed at a closed loopback port; what it writes on its terminal goes to a file.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/TestSupport.h"

namespace apptest {

inline std::string contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `args` after the program's name; `extra` settings on top of the offline ones.
inline std::unique_ptr<testsupport::ChildProcess> startOffline(
    const std::string& root, std::vector<std::string> args, const std::string& terminal,
    std::vector<std::pair<std::string, std::string>> extra = {}) {
    std::string nowhere = "127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort());
    std::vector<std::pair<std::string, std::string>> env = {{"TOLVANE_DATA_ROOT", root + "/data"},
                                                            {"TOLVANE_LANGUAGES", "en-US"},
                                                            {"TOLVANE_WIFI_SSID", ""},
                                                            {"VELMORA_API_HOST_PRODUCTION", nowhere},
                                                            {"VELMORA_API_HOST_TEST", nowhere},
                                                            {"VELMORA_CRASH_HOST", nowhere},
                                                            {"VELMORA_APPSTORE_HOST", nowhere},
                                                            {"VELMORA_PUSH_HOST_PRODUCTION", "127.0.0.1"},
                                                            {"VELMORA_PUSH_HOST_TEST", "127.0.0.1"}};
    env.insert(env.end(), extra.begin(), extra.end());
    args.insert(args.begin(), TOLVANE_PROGRAM);
    return std::make_unique<testsupport::ChildProcess>(args, terminal, env);
}

// Waits (30 s at most) until the terminal shows `fragment`, the program running meanwhile.
inline ::testing::AssertionResult terminalShows(testsupport::ChildProcess& program, const std::string& terminal,
                                                const std::string& fragment) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (contents(terminal).find(fragment) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || !program.running()) {
            return ::testing::AssertionFailure() << "no \"" << fragment << "\" in:\n" << contents(terminal);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ::testing::AssertionSuccess();
}

}  // namespace apptest
