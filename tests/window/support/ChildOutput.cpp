/*
 * Helpers for tests that follow a child program through its log file: read the file whole or line
 * by line, and poll a condition until it holds or a deadline passes.
 */
#include "tests/window/support/ChildOutput.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace windowtest {

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The condition is checked before the deadline, so it runs at least once even with zero seconds;
// it then polls every 20 ms.
bool waitFor(const std::function<bool()>& condition, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace windowtest
