/*
 * Shared helpers for tests: temporary folders, a per-test platform setup, log capture, loopback
 * sockets, network namespaces made with the `ip` command, child processes, and counters read from
 * /proc and inotify. PlatformTest::SetUp installs the test identity, a fresh data root, the
 * bundle, the locale and a recording URL opener, then points every outbound host at a ClosedPort
 * it keeps for the whole test. TearDown drains the main queue before it removes the data root.
 * ChildProcess builds every string the child needs before it forks. Its running() and stop() share
 * status_, which holds the status once the child has been reaped.
 */
#include "tests/support/TestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Bundle.h"
#include "platform/Locale.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"

namespace testsupport {

TempDir::TempDir(const std::string& prefix) {
    // mkdtemp replaces the six trailing X's in place, so the buffer must be writable; the result
    // is the temp folder plus "<prefix>-" and six random characters.
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing when the folder is already gone
    // or cannot be fully removed.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

platform::ProgramIdentity testIdentity() {
    return {"velmora-test", "velmora-test", "VelmoraTestArchive", "VELMORA_TEST"};
}

void PlatformTest::SetUp() {
    platform::ProgramIdentity::set(testIdentity());
    root_ = std::make_unique<TempDir>("velmora-data");
    platform::Paths::setDataRoot(root_->path());
    platform::Bundle::setMainBundlePath(sourceDir() + "/app/Resources");
    platform::Locale::setPreferredLanguages({"en-US"});
    platform::Locale::setCurrentRegion("US");
    urlOpener = std::make_shared<platform::RecordingURLOpener>();
    platform::URLOpener::setProvider(urlOpener);
    // Tests send only to loopback: every host a test does not point somewhere itself is a closed
    // loopback port, so that nothing started on the way (the crash reports, the store's lookup, a
    // request of a screen launched in the test) leaves the machine.
    closed_ = std::make_unique<ClosedPort>();
    const std::string closed = closed_->host();
    for (const char* name : {"VELMORA_APPSTORE_HOST", "VELMORA_CRASH_HOST", "VELMORA_API_HOST_PRODUCTION",
                             "VELMORA_API_HOST_TEST", "VELMORA_WEB_HOST_PRODUCTION", "VELMORA_WEB_HOST_TEST"}) {
        ::setenv(name, closed.c_str(), 1);
    }
    // The push hosts get a bare address with no port, unlike the hosts above.
    for (const char* name : {"VELMORA_PUSH_HOST_PRODUCTION", "VELMORA_PUSH_HOST_TEST"}) ::setenv(name, "127.0.0.1", 1);
}

void PlatformTest::TearDown() {
    // Draining first lets work still queued run while its data root exists; only then is the
    // folder removed.
    platform::RunLoop::drain();
    root_.reset();
}

bool pumpUntil(const std::function<bool()>& condition, double seconds) {
    return platform::RunLoop::runUntil(condition, seconds);
}

LogCapture::LogCapture() {
    // The sink captures this, which is why the destructor clears it; the mutex guards lines_
    // against writers on other threads.
    platform::Log::setSink([this](const std::string& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    });
}

LogCapture::~LogCapture() { platform::Log::setSink(nullptr); }

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

// Each line is searched on its own, so a fragment that spans two lines is not found.
bool LogCapture::contains(const std::string& fragment) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_) {
        if (l.find(fragment) != std::string::npos) return true;
    }
    return false;
}

// Every line is followed by a newline, so the lines "a" and "b" give "a\nb\n".
std::string LogCapture::joined() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const auto& l : lines_) out += l + "\n";
    return out;
}

// Port 0 lets the kernel choose the port; the socket is closed before returning, so the port is
// free but not reserved.
int freeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// The socket is bound and never listened on, so connections to the port are refused while fd_ is
// open.
ClosedPort::ClosedPort() {
    // Without SO_REUSEADDR: nothing else may bind the port while it is held.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd_ >= 0) ::close(fd_);
        throw std::runtime_error("cannot hold a closed port on loopback");
    }
    port_ = ntohs(addr.sin_port);
}

ClosedPort::~ClosedPort() { ::close(fd_); }

std::string ClosedPort::host() const { return "127.0.0.1:" + std::to_string(port_); }

// SO_REUSEADDR lets a port be bound again soon after an earlier socket on it closed.
int listenOnLoopback(int& port, int backlog) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot listen on loopback");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// An empty fragment returns 0, because find would match it at the same position forever without
// advancing. For "aaaa" and "aa", the matches are at 0 and then from 2 at 2, giving 2.
size_t occurrences(const std::string& text, const std::string& fragment) {
    if (fragment.empty()) return 0;
    size_t count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + fragment.size())) {
        ++count;
    }
    return count;
}

// A depth of 3 with "0" gives "[[[0]]]".
std::string nestedJSON(size_t depth, const std::string& innermost) {
    return std::string(depth, '[') + innermost + std::string(depth, ']');
}

int bindUdpOnLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot bind a datagram socket on loopback");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

namespace {

// std::system runs the command through the shell with all output discarded; the result is nonzero
// when the command fails.
int quietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

}  // namespace

// The name carries the process id, so test processes running side by side get different
// namespaces.
NetworkNamespace::NetworkNamespace(const std::string& prefix, const std::string& address)
    : name_(prefix + std::to_string(::getpid())) {
    // When adding the namespace fails, created_ stays false and the destructor deletes nothing.
    if (quietly("ip netns add " + name_) != 0) return;
    created_ = true;
    // The namespace is ready only if loopback came up and the address was added to it as a /32.
    ready_ = quietly(exec("ip link set lo up")) == 0 && quietly(exec("ip addr add " + address + "/32 dev lo")) == 0;
}

NetworkNamespace::~NetworkNamespace() {
    if (created_) quietly("ip netns del " + name_);
}

// argv is taken by value and returned with "ip netns exec <name>" in front of it.
std::vector<std::string> NetworkNamespace::inside(std::vector<std::string> argv) const {
    argv.insert(argv.begin(), {"ip", "netns", "exec", name_});
    return argv;
}

std::string NetworkNamespace::exec(const std::string& command) const {
    return "ip netns exec " + name_ + " " + command;
}

std::string sourceDir() { return VELMORA_SOURCE_DIR; }
std::string binaryDir() { return VELMORA_BINARY_DIR; }

void endWithParent(pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) std::_Exit(127);
}

namespace {

// The file `name` names, found in `path` as execvp would look for it.
std::string programFile(const std::string& name, const std::string& path) {
    // Like execvp, a name containing a slash is used as it is, with no search.
    if (name.find('/') != std::string::npos) return name;
    for (std::size_t at = 0;;) {
        std::size_t end = path.find(':', at);
        std::string folder = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // An empty PATH entry means the current folder, so "/bin::/usr/bin" also tries "./name".
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) return name;  // exec fails and the child ends with 127
        at = end + 1;
    }
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, const std::string& logPath,
                           std::vector<std::pair<std::string, std::string>> env) {
    // Everything the child needs is made here: between fork and exec it may only call what is safe
    // in a copy of a process whose other threads are gone. One of them may have held the
    // allocator's lock at the fork, and a malloc in the child would wait for it forever (a program
    // that never started, seen under load).
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    // An entry matches only when '=' follows the name directly, so "PATH" does not match
    // "PATHX=…"; a match is overwritten, and otherwise a new entry is appended.
    for (const auto& [name, value] : env) {
        auto same = std::find_if(environment.begin(), environment.end(), [&](const std::string& entry) {
            return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
        });
        (same == environment.end() ? environment.emplace_back() : *same) = name + "=" + value;
    }
    // This default is used when the environment has no PATH; if several PATH= entries exist, the
    // last one wins.
    std::string searchPath = "/bin:/usr/bin";
    for (const auto& entry : environment) {
        if (entry.rfind("PATH=", 0) == 0) searchPath = entry.substr(5);
    }
    // The program is resolved before the fork, so the child does no allocation to find it.
    std::string program = programFile(argv.at(0), searchPath);
    std::vector<char*> args, envp;
    // These pointers point into the strings of argv and environment, which stay alive in the
    // child's copy until execve.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    // The pid is taken before the fork so the child can compare it in endWithParent.
    pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        endWithParent(parent);
        ::setpgid(0, 0);
        // Output and error are appended to logPath; if the open fails, the child keeps the test's
        // own descriptors.
        if (!logPath.empty()) {
            int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
                ::close(fd);
            }
        }
        ::execve(program.c_str(), args.data(), envp.data());
        // This line is reached only when execve fails; _Exit skips the exit handlers and stdio
        // buffers copied from the parent.
        std::_Exit(127);
    }
}

ChildProcess::~ChildProcess() { stop(); }

// A set status_ means the child was already reaped, and pid_ <= 0 means it never started. waitpid
// with WNOHANG returns 0 while the child runs, and any result other than pid_ counts as running.
bool ChildProcess::running() {
    if (status_ || pid_ <= 0) return false;
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        status_ = status;
        return false;
    }
    return true;
}

// Returns -1 without a child and the cached status once reaped. Otherwise it sends SIGTERM and
// polls every 20 ms until the deadline, so about 250 polls for 5 s. After that comes SIGKILL and a
// blocking wait. The value is the raw waitpid status word.
int ChildProcess::stop(double graceSeconds) {
    if (pid_ <= 0) return -1;
    if (status_) return *status_;
    if (running()) {
        ::kill(pid_, SIGTERM);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(graceSeconds);
        while (running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (running()) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            status_ = status;
        }
    }
    return status_.value_or(-1);
}

// Each attempt uses a fresh socket and closes it right away; a refused attempt waits 25 ms before
// the next.
bool waitForPort(int port, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        int r = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::close(fd);
        if (r == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

}  // namespace testsupport

namespace testsupport {

namespace {
// 24 is the length of "voluntary_ctxt_switches:", and atol skips the spaces after it. A missing
// file or line, such as a thread that has exited, gives 0.
long voluntarySwitches(const std::filesystem::path& task) {
    std::ifstream status(task / "status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
    }
    return 0;
}
}  // namespace

// A pid of 0 reads /proc/self. A process that is gone leaves ec set and the loop empty, so the
// result is 0.
long sleepsSoFar(int pid) {
    std::string tasks = "/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/task";
    long total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) total += voluntarySwitches(task.path());
    return total;
}

// The path is under /proc/self, so only threads of this process are found.
long threadSleepsSoFar(int tid) { return voluntarySwitches("/proc/self/task/" + std::to_string(tid)); }

FileOpenCounter::FileOpenCounter(const std::string& path) {
    // The descriptor is nonblocking so that opens() returns once the queue is empty instead of
    // waiting for an event.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0 || ::inotify_add_watch(fd_, path.c_str(), IN_OPEN) < 0) {
        throw std::runtime_error("cannot watch " + path);
    }
}

FileOpenCounter::~FileOpenCounter() { ::close(fd_); }

// Reads until read returns nothing more. Each record is the event header plus len bytes of name,
// and opens_ keeps growing across calls.
int FileOpenCounter::opens() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            auto* event = reinterpret_cast<inotify_event*>(buffer + at);
            if (event->mask & IN_OPEN) ++opens_;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return opens_;
}

}  // namespace testsupport
