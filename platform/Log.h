#pragma once
// The program log (NSLog): one line per call on standard error, with a time stamp. A program may
// keep its full log in a file and leave on standard error only what a person watching the terminal
// needs. Tests install a sink to read what was written.
#include <functional>
#include <optional>
#include <string>

namespace platform {

class Log {
public:
    using Sink = std::function<void(const std::string& line)>;
    // Which lines of a program with a log file still go to standard error (warnings always do).
    using TerminalFilter = std::function<bool(const std::string& message)>;

    static void write(const std::string& message);
    // printf-style, for texts given as formats.
    static void writef(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Something a person running the program should see even when the log goes to a file: a setting
    // that cannot be used, a file that cannot be written.
    static void warning(const std::string& message);
    // Replaces where lines go; an empty sink restores standard error. Returns the previous sink.
    static Sink setSink(Sink sink);
    // From now on every line is appended to the file at `path` (made with mode 0600, its folder
    // made too) and standard error keeps warnings and the lines `toTerminal` passes. None: every line
    // to standard error again. An error when the file cannot be opened (the log stays as it was).
    static std::optional<std::string> setFile(const std::optional<std::string>& path, TerminalFilter toTerminal);
};

}  // namespace platform
