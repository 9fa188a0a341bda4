#include "platform/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/ProgramIdentity.h"

namespace platform {

namespace {
struct LogState {
    // Held while a sink runs and while it is replaced: any thread logs, and a sink's owner may go
    // right after setSink returns, so no call may still be inside the old sink then. Recursive, so
    // that a sink may itself log. It guards the file and its filter the same way.
    std::recursive_mutex mutex;
    Log::Sink sink;
    int file = -1;
    Log::TerminalFilter toTerminal;
};
LogState& state() {
    static auto* s = new LogState();
    return *s;
}

std::string stamp() {
    auto now = std::chrono::system_clock::now();
    auto t = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    char out[96];
    std::snprintf(out, sizeof out, "%s.%03lld", buf, static_cast<long long>(ms));
    return out;
}

void writeLine(const std::string& message, bool warning) {
    std::lock_guard lock(state().mutex);
    if (state().sink) {
        state().sink(message);
        return;
    }
    std::string line = stamp() + " " + ProgramIdentity::current().name + "[" + std::to_string(::getpid()) + "] " +
                       (warning ? "warning: " : "") + message + "\n";
    if (state().file >= 0) {
        // One write per line, appended: lines of several threads never interleave.
        [[maybe_unused]] auto written = ::write(state().file, line.data(), line.size());
        if (!warning && !(state().toTerminal && state().toTerminal(message))) return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
}
}  // namespace

void Log::write(const std::string& message) { writeLine(message, false); }

void Log::warning(const std::string& message) { writeLine(message, true); }

void Log::writef(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> buf(n > 0 ? n + 1 : 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    va_end(args);
    write(std::string(buf.data()));
}

std::optional<std::string> Log::setFile(const std::optional<std::string>& path, TerminalFilter toTerminal) {
    int file = -1;
    if (path) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(*path).parent_path(), ignored);
        file = ::open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (file < 0) return std::string(std::strerror(errno));
    }
    std::lock_guard lock(state().mutex);
    if (state().file >= 0) ::close(state().file);
    state().file = file;
    state().toTerminal = std::move(toTerminal);
    return std::nullopt;
}

Log::Sink Log::setSink(Sink sink) {
    std::lock_guard lock(state().mutex);
    auto previous = std::move(state().sink);
    state().sink = std::move(sink);
    return previous;
}

}  // namespace platform
