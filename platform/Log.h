#pragma once
// The program log (NSLog): one line per call on standard error, with a time stamp. Tests install a
// sink to read what was written.
#include <functional>
#include <string>

namespace platform {

class Log {
public:
    using Sink = std::function<void(const std::string& line)>;

    static void write(const std::string& message);
    // printf-style, for texts given as formats.
    static void writef(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Replaces where lines go; an empty sink restores standard error. Returns the previous sink.
    static Sink setSink(Sink sink);
};

}  // namespace platform
