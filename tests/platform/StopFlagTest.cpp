// The pauses of sending loops: they last their time on the process clock, never move the virtual
// clock themselves, and end early when their flag is raised.
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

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
