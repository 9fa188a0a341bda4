#pragma once
// What every test needs: a fresh data root, the main-queue pump, captured log lines, free loopback
// ports and child processes stopped by their process id.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ProgramIdentity.h"
#include "platform/URLOpener.h"

namespace testsupport {

// A folder removed with everything in it when the object goes.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "velmora-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The identity tests run under unless they name the program's: no folder, tag or variable of a
// real program is touched.
platform::ProgramIdentity testIdentity();

// Gives each test a fresh data root, the test identity and, unless told otherwise, the program's
// bundle.
// No test opens an address with the system or reaches the real app store: the URL opener only
// records, and the store lookup points at a loopback port where nothing listens until a test says
// otherwise.
class ClosedPort;

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    const std::string& dataRoot() const { return root_->path(); }

    std::shared_ptr<platform::RecordingURLOpener> urlOpener;

private:
    std::unique_ptr<TempDir> root_;
    // Where every host a test does not point somewhere itself goes.
    std::unique_ptr<ClosedPort> closed_;
};

// Runs the main queue until `condition` holds or `seconds` of real time pass.
bool pumpUntil(const std::function<bool()>& condition, double seconds = 10.0);

// Collects what is written to the program log while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;
    bool contains(const std::string& fragment) const;
    std::string joined() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// How many times `fragment` stands in `text`, not overlapping.
size_t occurrences(const std::string& text, const std::string& fragment);

// JSON text of `depth` arrays, one inside the other, around `innermost`: what a sender that nests
// without end sends. 500,000 levels are about a megabyte.
std::string nestedJSON(size_t depth, const std::string& innermost = "0");

// A TCP port on 127.0.0.1 that nothing listens on right now (a server of another test may take it
// the next moment: for a port that must refuse, hold a ClosedPort).
int freeLoopbackPort();

// A TCP port on 127.0.0.1 that refuses every connection for as long as the object lives: it is
// bound and never listened on, so no other process can take it meanwhile.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int port() const { return port_; }
    // "127.0.0.1:<port>", as a host setting takes it.
    std::string host() const;

private:
    int fd_ = -1;
    int port_ = 0;
};
// A listening TCP socket on a free port of 127.0.0.1 (close-on-exec); throws when it cannot listen.
// Returns the descriptor and sets `port`.
int listenOnLoopback(int& port, int backlog = 16);
// A UDP socket bound to a free port of 127.0.0.1 (close-on-exec); throws when it cannot bind.
// Returns the descriptor and sets `port`.
int bindUdpOnLoopback(int& port);

// A network namespace of the test's own, its loopback up and holding `address` (a private address
// such as 192.168.1.1 that must stay off the host). Traffic inside never leaves it. Made when
// `ip netns add` is permitted (otherwise available() is false); removed with the object.
class NetworkNamespace {
public:
    NetworkNamespace(const std::string& prefix, const std::string& address);
    ~NetworkNamespace();
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;
    // Made (ip netns add was permitted), and set up.
    bool created() const { return created_; }
    bool available() const { return ready_; }
    const std::string& name() const { return name_; }
    // The argument list that runs `argv` inside the namespace.
    std::vector<std::string> inside(std::vector<std::string> argv) const;
    // The shell command that runs `command` inside it.
    std::string exec(const std::string& command) const;

private:
    std::string name_;
    bool created_ = false, ready_ = false;
};

std::string sourceDir();
std::string binaryDir();

// Called in a child between fork and exec: the child is killed (SIGKILL, which also ends a stopped
// one) when the thread that forked it ends, however the test's process ends (a crash, SIGPIPE,
// SIGKILL), so that no server outlives its test. A child whose `parent` died before this ran was
// already handed to another process and would never be told: it ends at once.
void endWithParent(pid_t parent);

// A child process started from an argument list (no shell), stopped by its process id. It ends with
// the thread that starts it (endWithParent): start it from one that outlives it, the test's own.
class ChildProcess {
public:
    // `logPath`, when given, receives the child's standard output and error.
    ChildProcess(std::vector<std::string> argv, const std::string& logPath = "",
                 std::vector<std::pair<std::string, std::string>> env = {});
    ~ChildProcess();  // stops the child
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const { return pid_; }
    bool running();
    // SIGTERM, then SIGKILL after `graceSeconds`; waits for it. Returns the exit status.
    int stop(double graceSeconds = 5.0);

private:
    int pid_ = -1;
    std::optional<int> status_;
};

// Waits until something accepts TCP connections on 127.0.0.1:port.
bool waitForPort(int port, double seconds = 10.0);

// How many times the threads of process `pid` (0: this one) have gone to sleep so far: the count
// of voluntary context switches. Its growth over an idle stretch is how often the process wakes.
long sleepsSoFar(int pid = 0);
// The same for one thread of this process, by its kernel thread id (gettid()).
long threadSleepsSoFar(int tid);
// How often the sanitizer's own thread wakes a process of this build (ThreadSanitizer starts one,
// waking ten times a second, once the process has a second thread).
#if defined(__SANITIZE_THREAD__)
inline constexpr long kSanitizerWakesPerSecond = 10;
#else
inline constexpr long kSanitizerWakesPerSecond = 0;
#endif

// Counts the opens of one file (inotify) while it lives. The kernel merges identical events that
// were not read yet, so a caller that counts several opens looks after each one.
class FileOpenCounter {
public:
    explicit FileOpenCounter(const std::string& path);
    ~FileOpenCounter();
    FileOpenCounter(const FileOpenCounter&) = delete;
    FileOpenCounter& operator=(const FileOpenCounter&) = delete;
    // Opens seen up to now.
    int opens();

private:
    int fd_ = -1;
    int opens_ = 0;
};

}  // namespace testsupport
