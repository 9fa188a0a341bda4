/*
 * Captures fatal signals into text files and sends them later. install records the collector URL,
 * creates the reports directory and copies its path into a fixed buffer. Once per process it then
 * warms up backtrace, sets an alternate signal stack and registers onFatalSignal. The handler
 * writes crash-<seconds>-<pid>.txt using only fixed buffers and raw writes, then re-raises under
 * the default action. At a later start, storedReports lists the files and readReport parses them
 * back into JSON. sendAllReports walks them through a ReportRound, one request at a time, removing
 * each file once it is delivered.
 */
#include "platform/CrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/Files.h"
#include "platform/Paths.h"

namespace platform {

namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};

// Everything the signal handler touches is prepared before a crash: it may only use
// async-signal-safe calls.
char gDirectory[4096];
// Set by the first install. Later calls only refresh the URL and the directory.
std::atomic<bool> gInstalled{false};
// A separate stack lets the handler run even when the fault is an overflow of the thread's own
// stack.
alignas(16) char gAlternateStack[64 * 1024];

// Guards the report address: it is set on the main thread and may be read from any.
std::mutex gMutex;
std::string gReportURL;

// Copies until the text ends or one byte is left for the terminator, so long text is cut short and
// the buffer stays terminated. It returns the new end so that calls chain.
size_t appendText(char* out, size_t at, size_t capacity, const char* text) {
    while (*text && at + 1 < capacity) out[at++] = *text++;
    out[at] = 0;
    return at;
}

// Digits are made least significant first and copied out in reverse: -42 collects "24-" and writes
// "-42". Negating through unsigned keeps the most negative value from overflowing.
size_t appendNumber(char* out, size_t at, size_t capacity, long long value) {
    char digits[24];
    int n = 0;
    bool negative = value < 0;
    unsigned long long v =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && n < 23);
    if (negative) digits[n++] = '-';
    while (n > 0 && at + 1 < capacity) out[at++] = digits[--n];
    out[at] = 0;
    return at;
}

// Loops over short writes and gives up on an error or a zero-byte write.
void writeText(int fd, const char* text) {
    size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t written = ::write(fd, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

// Builds the path from gDirectory, which install prepared, giving for example
// <dir>/crash-<seconds>-<pid>.txt. No allocation or locking happens here.
void onFatalSignal(int signal) {
    char path[4200];
    size_t at = appendText(path, 0, sizeof path, gDirectory);
    at = appendText(path, at, sizeof path, "/crash-");
    at = appendNumber(path, at, sizeof path, static_cast<long long>(::time(nullptr)));
    at = appendText(path, at, sizeof path, "-");
    at = appendNumber(path, at, sizeof path, ::getpid());
    appendText(path, at, sizeof path, ".txt");
    // Mode 0600 makes the report readable by the owner only.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char line[128];
        size_t n = appendText(line, 0, sizeof line, "signal ");
        n = appendNumber(line, n, sizeof line, signal);
        n = appendText(line, n, sizeof line, "\ntime ");
        n = appendNumber(line, n, sizeof line, static_cast<long long>(::time(nullptr)));
        n = appendText(line, n, sizeof line, "\npid ");
        n = appendNumber(line, n, sizeof line, ::getpid());
        appendText(line, n, sizeof line, "\nbacktrace\n");
        // Writes "signal N", "time T" and "pid P" lines (a key, a space and a number), then a
        // "backtrace" line; readReport parses exactly this shape.
        writeText(fd, line);
        void* frames[64];
        // backtrace_symbols_fd writes straight to the descriptor without allocating, unlike
        // backtrace_symbols.
        int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // The handler was installed to run once; the default action now ends the process.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void CrashReporter::install(const std::string& reportURL) {
    {
        std::lock_guard lock(gMutex);
        gReportURL = reportURL;
    }
    std::string directory = reportsDirectory();
    Files::createDirectories(directory, 0700);
    // Copied into the fixed buffer so the handler never touches a std::string. snprintf truncates
    // a path longer than 4095 bytes.
    std::snprintf(gDirectory, sizeof gDirectory, "%s", directory.c_str());
    // exchange returns the old value, so only the first install reaches the handler setup below.
    if (gInstalled.exchange(true)) return;
    // Loads the unwinder now; the first backtrace() may allocate, which a handler must not do.
    void* warmUp[1];
    ::backtrace(warmUp, 1);
    stack_t stack{};
    stack.ss_sp = gAlternateStack;
    stack.ss_size = sizeof gAlternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    // SA_ONSTACK selects the alternate stack. SA_RESETHAND restores the default action on entry,
    // so a second fault inside the handler ends the process instead of recursing.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

bool CrashReporter::isInstalled() { return gInstalled.load(); }

std::string CrashReporter::reportURL() {
    std::lock_guard lock(gMutex);
    return gReportURL;
}

std::string CrashReporter::reportsDirectory() { return Paths::caches() + "/CrashReports"; }

std::vector<std::string> CrashReporter::storedReports() {
    std::vector<std::string> paths;
    std::error_code ec;
    // Errors go into ec, so a missing directory means no reports. Name order follows the seconds
    // in the name while their digit count stays the same.
    for (const auto& entry : std::filesystem::directory_iterator(reportsDirectory(), ec)) {
        auto name = entry.path().filename().string();
        if (entry.is_regular_file() && name.rfind("crash-", 0) == 0) paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::optional<nlohmann::json> CrashReporter::readReport(const std::string& path) {
    auto text = Files::read(path);
    if (!text) return std::nullopt;
    nlohmann::json report = {{"backtrace", nlohmann::json::array()}};
    std::istringstream lines(*text);
    std::string line;
    bool frames = false;
    // Lines before "backtrace" become key and number, so "signal 11" sets report["signal"] to 11;
    // lines there without a space are skipped. Every line after "backtrace" is one frame.
    while (std::getline(lines, line)) {
        if (frames) {
            report["backtrace"].push_back(line);
        } else if (line == "backtrace") {
            frames = true;
        } else if (auto space = line.find(' '); space != std::string::npos) {
            report[line.substr(0, space)] = std::atoll(line.c_str() + space + 1);
        }
    }
    // A file cut short before its "signal" line counts as unreadable.
    if (!report.contains("signal")) return std::nullopt;
    return report;
}

namespace {

// The reports still to send, sent one after the other: the next goes out when the collector has
// answered the last, so a collector that never answers holds one request, not one per report.
struct ReportRound : std::enable_shared_from_this<ReportRound> {
    std::vector<std::string> paths;
    // Index of the next path to read; it is advanced before sending, so each path is tried once
    // per round.
    size_t next = 0;
    std::string url;
    CrashReporter::Sender sender;
    std::function<void()> completion;

    // Unparseable files are removed and skipped at once. The first readable one goes to the sender
    // and the loop returns, and the callback resumes it. The callback's shared pointer keeps the
    // round alive while a request is out. An undelivered file stays for a later start, and the
    // round moves on.
    void sendNext() {
        while (next < paths.size()) {
            std::string path = paths[next++];
            auto report = CrashReporter::readReport(path);
            if (!report) {
                // Cut short by a second fault while it was written: nothing in it can be sent.
                Files::remove(path);
                continue;
            }
            auto self = shared_from_this();
            sender(url, *report, [self, path](bool delivered) {
                if (delivered) Files::remove(path);
                self->sendNext();
            });
            return;
        }
        // Moving the completion out before calling it makes it run at most once.
        if (auto done = std::move(completion)) done();
    }
};

}  // namespace

void CrashReporter::sendAllReports(const Sender& sender, std::function<void()> completion) {
    auto paths = storedReports();
    std::string url = reportURL();
    // With no reports, no sender or no URL, completion runs at once and the files stay untouched.
    if (paths.empty() || !sender || url.empty()) {
        if (completion) completion();
        return;
    }
    auto round = std::make_shared<ReportRound>();
    round->paths = std::move(paths);
    round->url = std::move(url);
    round->sender = sender;
    round->completion = std::move(completion);
    round->sendNext();
}

}  // namespace platform
