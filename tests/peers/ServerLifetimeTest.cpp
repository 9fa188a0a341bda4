// However a test's process ends, the servers it started end with it: a test killed with SIGKILL (as
// a time-out or the out-of-memory killer leaves it, with no destructor run) takes its local cloud,
// brokers, simulated air cleaner and virtual X server along. The killed test is a child test process
// (ServerHoldingTest) that starts them as every test does, through the test support.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "tests/support/TestSupport.h"

namespace {

struct Server {
    std::string name;
    pid_t pid;
};

// The servers the child named, once it wrote "ready"; none before.
std::vector<Server> namedServers(const std::string& path) {
    std::ifstream in(path);
    std::vector<Server> servers;
    std::string line;
    while (std::getline(in, line)) {
        if (line == "ready") return servers;
        std::istringstream fields(line);
        Server server;
        if (fields >> server.name >> server.pid) servers.push_back(server);
    }
    return {};
}

// Waits for a child of this process (an orphan handed to it) to end, and reaps it.
bool endsWithin(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    while (true) {
        int status = 0;
        pid_t reaped = ::waitpid(pid, &status, WNOHANG);
        if (reaped == pid) return true;
        // Not a child of ours: it ended and was reaped elsewhere, or it lives on elsewhere.
        if (reaped < 0 && errno == ECHILD) return ::kill(pid, 0) != 0 && errno == ESRCH;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(ServerLifetimeTest, ATestsServersEndWhenItsProcessIsKilled) {
    // What the killed test leaves becomes this process's child, so that each server can be waited
    // for by its own id (no other process can take that id meanwhile) and reaped.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    testsupport::TempDir scratch("server-lifetime");
    const std::string pidFile = scratch.path() + "/pids";
    testsupport::ChildProcess child({SERVER_HOLDING_TEST, "--gtest_brief=1"}, scratch.path() + "/child.log",
                                    {{"TMPDIR", scratch.path()}, {"SERVER_HOLDING_PIDS", pidFile}});
    std::vector<Server> servers;
    auto started = std::chrono::steady_clock::now();
    while (servers.empty() && child.running() &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(90)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        servers = namedServers(pidFile);
    }
    ASSERT_FALSE(servers.empty()) << "the child test did not start its servers:\n"
                                  << platform::Files::read(scratch.path() + "/child.log").value_or("");
    for (const auto& server : servers) EXPECT_EQ(::kill(server.pid, 0), 0) << server.name << " runs";

    ::kill(child.pid(), SIGKILL);
    child.stop();  // reaps it
    std::vector<std::string> survivors;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (const auto& server : servers) {
        if (!endsWithin(server.pid, deadline)) survivors.push_back(server.name);
    }
    EXPECT_EQ(survivors, std::vector<std::string>{}) << "servers that outlived their test";

    // Ended here, whatever the outcome: the next test finds no stray server.
    for (const auto& server : servers) {
        if (::kill(server.pid, SIGKILL) == 0) ::waitpid(server.pid, nullptr, 0);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// The other order: the test dies between the fork of its server and the moment the server asks to
// end with it. Nothing would tell the server then, so it ends by itself instead of starting.
TEST(ServerLifetimeTest, AServerWhoseTestDiedBeforeItAskedEndsAtOnce) {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int go[2], report[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(report), 0);
    pid_t test = ::fork();  // the test that dies
    ASSERT_GE(test, 0);
    if (test == 0) {
        pid_t self = ::getpid();
        pid_t server = ::fork();
        if (server == 0) {
            ::close(go[1]);
            char byte;
            if (::read(go[0], &byte, 1) != 1) std::_Exit(125);  // until its test is gone
            testsupport::endWithParent(self);
            ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
            std::_Exit(126);
        }
        (void)!::write(report[1], &server, sizeof server);
        ::pause();
        std::_Exit(0);
    }
    ::close(go[0]);
    ::close(report[1]);
    pid_t server = -1;
    ASSERT_EQ(::read(report[0], &server, sizeof server), static_cast<ssize_t>(sizeof server));
    ::kill(test, SIGKILL);
    ASSERT_EQ(::waitpid(test, nullptr, 0), test);
    ASSERT_EQ(::write(go[1], "x", 1), 1);

    int status = 0;
    pid_t reaped = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((reaped = ::waitpid(server, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(reaped, server) << "the server started without its test";
    if (reaped == server) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 127) << status;
    } else if (::kill(server, SIGKILL) == 0) {
        ::waitpid(server, nullptr, 0);
    }
    ::close(go[1]);
    ::close(report[0]);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
