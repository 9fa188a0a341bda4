// The main run loop sleeps until work is posted: an idle program does not wake, a host loop can
// poll the run loop's descriptor, and a signal ends the program's loop at once.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>

#include "platform/Application.h"
#include "platform/Queue.h"
#include "platform/RunLoop.h"
#include "platform/Shutdown.h"
#include "platform/Timer.h"
#include "tests/support/TestSupport.h"

using namespace platform;

namespace {

class RunLoopTest : public testsupport::PlatformTest {};

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

TEST_F(RunLoopTest, WakeDescriptorIsReadableWhileWorkWaits) {
    RunLoop::drain();
    int fd = RunLoop::wakeDescriptor();
    EXPECT_FALSE(readable(fd));
    int ran = 0;
    std::thread([&] { Queue::main()->async([&] { ++ran; }); }).join();
    EXPECT_TRUE(readable(fd)) << "a host loop polling it wakes for the work";
    EXPECT_EQ(RunLoop::drain(), 1);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(readable(fd)) << "and sleeps again once it is done";

    // A due timer is work like any other: posted when due.
    auto timer = Timer::scheduled(0.05, false, [&](auto&) { ++ran; });
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    RunLoop::drain();
    EXPECT_EQ(ran, 2);
}

TEST_F(RunLoopTest, RunOnceSleepsUntilWorkOrAWakeUp) {
    RunLoop::drain();
    auto start = std::chrono::steady_clock::now();
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Queue::main()->async([] {});
    });
    EXPECT_TRUE(RunLoop::runOnce(-1));
    poster.join();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));

    std::thread waker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        RunLoop::wake();
    });
    EXPECT_FALSE(RunLoop::runOnce(10.0)) << "woken without work";
    waker.join();
    EXPECT_FALSE(RunLoop::runOnce(0.05)) << "time up";
}

// Run only as the child of the test below: the program's loop with a delegate that does nothing.
TEST(DISABLED_IdleProgram, RunsTheApplicationLoop) {
    char name[] = "idle";
    char* argv[] = {name, nullptr};
    int status = ApplicationMain(1, argv, std::make_shared<ApplicationDelegate>());
    std::_Exit(status);
}

// The program's loop with nothing to do: it sleeps (it used to look for signals every 50 ms), and
// SIGTERM still ends it at once.
TEST_F(RunLoopTest, IdleProgramLoopSleepsAndEndsOnASignal) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    testsupport::ChildProcess child(
        {self, "--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_IdleProgram.RunsTheApplicationLoop"},
        dataRoot() + "/child.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    long before = testsupport::sleepsSoFar(child.pid());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    long wakes = testsupport::sleepsSoFar(child.pid()) - before;
    EXPECT_LE(wakes, 4 + 2 * testsupport::kSanitizerWakesPerSecond) << "times the idle program woke in 2 s";
    // As `timeout` and `kill -TERM` followed by `kill -CONT` send them: the second must not hide the
    // first.
    auto stopped = std::chrono::steady_clock::now();
    ::kill(child.pid(), SIGTERM);
    ::kill(child.pid(), SIGCONT);
    while (child.running() && std::chrono::steady_clock::now() - stopped < std::chrono::seconds(3)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(child.running()) << "SIGTERM ends the program at once";
    EXPECT_EQ(child.stop(5.0), 0);
}

// Shutdown ends the queues' threads: the process is left with the thread that shut down.
TEST_F(RunLoopTest, ShutdownStopsTheQueueThreadsAndRunsItsStepsOnce) {
    std::atomic<int> steps{0};
    Shutdown::add([&] { ++steps; });
    auto serial = Queue::serial("work");
    std::atomic<bool> ran{false};
    serial->async([&] { ran = true; });
    Queue::global()->async([] {});
    ASSERT_TRUE(testsupport::pumpUntil([&] { return ran.load(); }));
    auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator());
    };
    long before = threads();
    Shutdown::run();
    Shutdown::run();
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(Shutdown::isShuttingDown());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (threads() > before - 5 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_LE(threads(), before - 5) << "the pool's threads (at least four) and the serial queue's have ended";
    std::atomic<bool> late{false};
    serial->async([&] { late = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(late) << "work after shutdown is dropped";
    int value = 0;
    serial->sync([&] { value = 1; });
    EXPECT_EQ(value, 1) << "a sync call during shutdown does not wait for a thread that is gone";
}

}  // namespace
