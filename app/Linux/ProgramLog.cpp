/*
 * Sets up the program's log file, first setting aside one that has grown too large, and chooses by
 * prefix which lines also reach the terminal.
 */
#include "app/Linux/ProgramLog.h"

#include <cstdint>
#include <filesystem>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/ProgramIdentity.h"

namespace ProgramLog {

namespace {

// That is 8 MiB: 8 shifted left by 20 bits is 8,388,608 bytes.
constexpr std::uintmax_t kKeptBytes = 8u << 20;
constexpr const char* kTerminalPrefixes[] = {"screen: ", "overlay: ", "login: "};

}  // namespace

std::string path() {
    return platform::Paths::library() + "/Logs/" + platform::ProgramIdentity::current().name + ".log";
}

bool forTerminal(const std::string& message) {
    for (const char* prefix : kTerminalPrefixes) {
        if (message.starts_with(prefix)) return true;
    }
    return false;
}

std::optional<std::string> start() {
    std::string file = path();
    std::error_code error;
    // On error file_size returns the largest uintmax_t, which passes the size test, so the error
    // check keeps a missing file from being renamed.
    if (std::filesystem::file_size(file, error) > kKeptBytes && !error) {
        // The rename replaces any earlier ".1" copy, so only one old generation is kept.
        std::filesystem::rename(file, file + ".1", error);
    }
    // The forTerminal filter picks which lines also go to the terminal.
    auto problem = platform::Log::setFile(file, forTerminal);
    if (problem) platform::Log::warning("cannot keep the log in " + file + ": " + *problem);
    return problem;
}

}  // namespace ProgramLog
