// The pauses of sending loops: they last their time on the process clock, never move the virtual
// clock themselves, and end early when their flag is raised.
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/StopFlag.h"
#include "tests/support/TestSupport.h"

using namespace platform;

namespace {

class StopFlagTest : public testsupport::PlatformTest {};

// Whether `future` is ready within a short real-time wait.
template <class T>
bool readySoon(std::future<T>& future, double seconds = 2.0) {
    return future.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
}

}  // namespace

TEST_F(StopFlagTest, VirtualPauseWaitsForTheTestToMoveTimePastItsEnd) {
    Clock::useVirtual();
    StopFlag flag;
    double start = Clock::now();
    auto paused = std::async(std::launch::async, [&] { return flag.pause(0.03); });
    // Real time passing does not end it, nor does it move the clock.
    EXPECT_FALSE(readySoon(paused, 0.2));
    EXPECT_DOUBLE_EQ(Clock::now(), start);
    Clock::advance(0.02);
    EXPECT_FALSE(readySoon(paused, 0.1));
    Clock::advance(0.01);
    ASSERT_TRUE(readySoon(paused));
    EXPECT_TRUE(paused.get());
    EXPECT_NEAR(Clock::now() - start, 0.03, 1e-9);
}

TEST_F(StopFlagTest, RaisingEndsEveryPauseAndLaterOnesAtOnce) {
    for (bool virtualClock : {false, true}) {
        if (virtualClock) Clock::useVirtual();
        StopFlag flag;
        auto first = std::async(std::launch::async, [&] { return flag.pause(30); });
        auto second = std::async(std::launch::async, [&] { return flag.pause(30); });
        EXPECT_FALSE(readySoon(first, 0.1));
        flag.raise();
        ASSERT_TRUE(readySoon(first));
        ASSERT_TRUE(readySoon(second));
        EXPECT_FALSE(first.get());
        EXPECT_FALSE(second.get());
        EXPECT_TRUE(flag.isRaised());
        EXPECT_FALSE(flag.pause(30));
        EXPECT_FALSE(flag.pause(0));
    }
}

TEST_F(StopFlagTest, RealPauseLastsItsTime) {
    StopFlag flag;
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(flag.pause(0.05));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_TRUE(flag.pause(0));
}

// What a loop does between two pauses happens at the moment its pause ended, however slow the
// thread: the advance that wakes it waits until it pauses again or ends.
TEST_F(StopFlagTest, VirtualTimeWaitsForTheWokenLoop) {
    Clock::useVirtual();
    StopFlag flag;
    std::mutex mutex;
    std::vector<double> stamps;
    std::atomic<bool> done{false};
    double start = Clock::now();
    std::thread loop([&] {
        for (int i = 0; i < 5 && flag.pause(0.01); ++i) {
            // A slow step of real time between two pauses.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard lock(mutex);
            stamps.push_back(Clock::now() - start);
        }
        done = true;
    });
    for (int i = 0; i < 2000 && !done; ++i) {
        Clock::advance(0.005);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    flag.raise();
    loop.join();
    std::lock_guard lock(mutex);
    ASSERT_EQ(stamps.size(), 5u);
    // However late the first pause began, each later step is one pause after the one before.
    for (size_t i = 1; i < stamps.size(); ++i) EXPECT_NEAR(stamps[i] - stamps[i - 1], 0.01, 1e-9) << i;
}
