/*
 * Forks and execs Xvfb with -displayfd pointing at a pipe, then reads the display number that Xvfb
 * writes there, up to a newline, for at most 15 seconds. display_ is set only when a number
 * arrived; otherwise failure_ holds the reason. The destructor sends SIGTERM, waits up to 5
 * seconds for the server to exit, then kills it with SIGKILL and reaps it.
 */
#include "tests/window/support/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/TestSupport.h"

namespace windowtest {

XvfbServer::XvfbServer(int width, int height) {
    int fds[2];
    // O_CLOEXEC keeps the pipe out of any other program exec'd from this process; dup2 below gives
    // Xvfb a copy without that flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        failure_ = "no pipe";
        return;
    }
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // A test that dies (a crash, a sanitizer's halt, SIGKILL) takes its server with it.
        testsupport::endWithParent(parent);
        ::setpgid(0, 0);
        // The write end stays open across exec for Xvfb to name its display on.
        ::dup2(fds[1], 3);
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 1), ::dup2(null, 2);
        ::execl(VELMORA_XVFB, "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                static_cast<char*>(nullptr));
        // Reached only when exec fails; _Exit skips the exit handlers and stdio buffers copied
        // from the parent by fork.
        std::_Exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
        ::close(fds[0]);
        failure_ = "fork failed";
        return;
    }
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // Polling in 100 ms slices lets the deadline be checked while Xvfb is still starting.
        if (::poll(&p, 1, 100) <= 0) continue;
        char c;
        // A read of 0 means the write end closed, as when Xvfb exits before naming a display.
        if (::read(fds[0], &c, 1) != 1) break;
        if (c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
        failure_ = "Xvfb did not start";
        return;
    }
    display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    // pid_ is -1 when the pipe or the fork failed, so there is no child to stop.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace windowtest
