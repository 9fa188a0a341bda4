#pragma once
// Following a program a test started: its output file as text or lines, and waiting (without a
// loop of our own to pump) for something it does to show.
#include <functional>
#include <string>
#include <vector>

namespace windowtest {

std::string readText(const std::string& path);
std::vector<std::string> readLines(const std::string& path);
// Checks `condition` every few milliseconds until it holds or `seconds` pass.
bool waitFor(const std::function<bool()>& condition, double seconds);

}  // namespace windowtest
