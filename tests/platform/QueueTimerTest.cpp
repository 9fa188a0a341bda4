// Queues, run-loop timers and delayed work under the virtual clock and in real time.
#include <atomic>
#include <thread>

#include "platform/Clock.h"
#include "platform/DispatchTimer.h"
#include "platform/Queue.h"
#include "platform/RunLoop.h"
#include "platform/Timer.h"
#include "tests/support/TestSupport.h"

using namespace platform;

namespace {

// The fixture switches the clock to virtual time after the shared setup, so timers and delayed
// work fire only when a test calls Clock::advance.
class VirtualClockTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Clock::useVirtual();
    }
};

}  // namespace

// Timers and main-queue delayed work share one timeline and fire by due time. The two items due at
// 1.0 fire in the order they were scheduled.
TEST_F(VirtualClockTest, TimersAndDelayedWorkFireInDueOrder) {
    std::vector<std::string> fired;
    auto t3 = Timer::scheduled(3.0, false, [&](auto&) { fired.push_back("timer 3.0"); });
    Queue::main()->after(1.0, [&] { fired.push_back("after 1.0"); });
    auto t1 = Timer::scheduled(1.0, false, [&](auto&) { fired.push_back("timer 1.0"); });
    Queue::main()->after(2.5, [&] {
        fired.push_back("after 2.5");
        // Work scheduled while time advances fires within the same advance when it falls due.
        Queue::main()->after(0.25, [&] { fired.push_back("nested 2.75"); });
    });

    // At 0.999 nothing is due yet. The second advance brings the total to 3.0, so every item fires
    // within it, including the one scheduled at 2.5 + 0.25 = 2.75.
    Clock::advance(0.999);
    EXPECT_TRUE(fired.empty());
    Clock::advance(2.001);
    EXPECT_EQ(fired, (std::vector<std::string>{"after 1.0", "timer 1.0", "after 2.5", "nested 2.75", "timer 3.0"}));
    EXPECT_FALSE(t3->isValid()) << "a one-shot timer is invalid after firing";
}

TEST_F(VirtualClockTest, RepeatingTimerFiresEveryIntervalUntilInvalidatedFromItsCallback) {
    int ticks = 0;
    double start = Clock::now();
    std::vector<double> at;
    auto timer = Timer::scheduled(
        1.0, true,
        [&](const std::shared_ptr<Timer>& t) {
            at.push_back(Clock::now() - start);
            // Invalidating from inside the callback stops the repeat after the third tick, even
            // though the advance covers ten intervals.
            if (++ticks == 3) t->invalidate();
        },
        nlohmann::json{{"target", 3}});
    EXPECT_EQ(timer->userInfo()["target"], 3);

    Clock::advance(10);
    EXPECT_EQ(ticks, 3);
    ASSERT_EQ(at.size(), 3u);
    // The ticks land at exactly 1, 2 and 3 seconds after start, because virtual time stops at each
    // due time to fire.
    for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], i + 1.0, 1e-9);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(VirtualClockTest, TimerKeptAliveByTheRunLoopAndStoppedByInvalidate) {
    int ticks = 0;
    std::weak_ptr<Timer> weak;
    {
        auto timer = Timer::scheduled(1.0, true, [&](auto&) { ++ticks; });
        // Only a weak reference leaves the block, so any tick after it shows that the run loop
        // holds its own strong reference.
        weak = timer;
    }
    Clock::advance(2.0);
    EXPECT_EQ(ticks, 2) << "the caller dropped its reference; the run loop keeps the timer";
    ASSERT_TRUE(weak.lock());
    weak.lock()->invalidate();
    Clock::advance(5.0);
    EXPECT_EQ(ticks, 2);
    // After invalidate the run loop lets go of the timer, and with no other owner left the weak
    // pointer expires.
    EXPECT_FALSE(weak.lock()) << "an invalidated timer is released";
}

TEST_F(VirtualClockTest, SleepMovesTimeWithoutFiringUntilTheNextPump) {
    int fired = 0;
    auto timer = Timer::scheduled(1.0, false, [&](auto&) { ++fired; });
    double before = Clock::now();
    // sleepFor moves virtual time without pumping the run loop. The timer due at 1.0 is therefore
    // overdue but unfired until advance(0) runs the loop.
    Clock::sleepFor(2.0);
    EXPECT_NEAR(Clock::now() - before, 2.0, 1e-9);
    EXPECT_EQ(fired, 0);
    Clock::advance(0);
    EXPECT_EQ(fired, 1);
}

TEST_F(VirtualClockTest, WallClockMovesWithTheVirtualClock) {
    auto before = Clock::wallNow();
    Clock::advance(3600);
    // Wall time follows virtual time, so one hour of virtual advance shows as exactly 3600 whole
    // seconds.
    auto moved = std::chrono::duration_cast<std::chrono::seconds>(Clock::wallNow() - before).count();
    EXPECT_EQ(moved, 3600);
}

TEST_F(VirtualClockTest, TheWallClockCanBeSetAndMovesOnFromThere) {
    Clock::advance(5);
    auto noon = std::chrono::system_clock::from_time_t(1765540800);  // 2025-12-12 12:00:00 UTC
    // Setting the wall time rebases it, and later advances add to the value that was set, here 90
    // seconds.
    Clock::setVirtualWallTime(noon);
    EXPECT_EQ(Clock::wallNow(), noon);
    Clock::advance(90);
    EXPECT_EQ(Clock::wallNow() - noon, std::chrono::seconds(90));
}

TEST_F(VirtualClockTest, DispatchTimerOnASerialQueueStopsWhenCancelled) {
    auto queue = Queue::serial("com.test.timer");
    auto source = DispatchTimer::make(queue);
    std::atomic<int> ticks{0};
    source->setEventHandler([&] {
        EXPECT_TRUE(queue->isCurrent());
        ++ticks;
    });
    // The first event comes after 0.5 and then one every 1.0, so 2.6 seconds of advance covers
    // three events.
    source->schedule(0.5, 1.0);
    source->resume();
    Clock::advance(2.6);  // due at 0.5, 1.5, 2.5
    // The handler runs on the serial queue's thread, so the test waits in real time for the count
    // to reach three.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return ticks == 3; }, 5));
    source->cancel();
    Clock::advance(5);
    // The real-time sleep gives any stray handler time to run after cancel, so a count still at 3
    // shows that cancel stopped the events.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ticks, 3);
}

class QueueTest : public testsupport::PlatformTest {};

TEST_F(QueueTest, WorkPostedFromOtherThreadsArrivesOnTheMainQueueInOrder) {
    // Four threads each post 200 numbered tasks to the main queue. These tasks run only while the
    // test pumps the main run loop.
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offMain{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &seen, &offMain] {
            for (int i = 0; i < kEach; ++i) {
                Queue::main()->async([t, i, &seen, &offMain] {
                    if (!isMainThread()) ++offMain;
                    seen[t].push_back(i);
                });
            }
        });
    }
    for (auto& th : threads) th.join();
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        size_t n = 0;
        for (auto& s : seen) n += s.size();
        // Waits until all 4 × 200 = 800 tasks have run.
        return n == kThreads * kEach;
    }));
    EXPECT_EQ(offMain, 0);
    for (auto& s : seen) {
        // Order is checked only within each thread's posts; posts from different threads may
        // interleave.
        EXPECT_TRUE(std::is_sorted(s.begin(), s.end())) << "one thread's posts keep their order";
    }
}

TEST_F(QueueTest, SerialQueueRunsOneTaskAtATimeInOrder) {
    auto queue = Queue::serial("com.test.serial");
    std::vector<int> order;
    std::atomic<int> running{0}, overlap{0}, done{0};
    for (int i = 0; i < 100; ++i) {
        queue->async([&, i] {
            // running rises above 1 only if two tasks overlap, and a serial queue must never allow
            // that.
            if (++running > 1) ++overlap;
            order.push_back(i);
            --running;
            ++done;
        });
    }
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done == 100; }));
    EXPECT_EQ(overlap, 0);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(queue->label(), "com.test.serial");
}

TEST_F(QueueTest, SyncWaitsForTheQueueAndDoesNotDeadlockOnItself) {
    auto queue = Queue::serial("com.test.sync");
    int value = 0;
    queue->sync([&] {
        value = 1;
        // A nested sync onto the queue already running is expected to run inline; waiting for the
        // queue here would wait on itself.
        queue->sync([&] { value = 2; });  // already on the queue: runs at once
    });
    EXPECT_EQ(value, 2);
    std::atomic<bool> ranOnMain{false};
    // A sync onto the main queue from another thread blocks that thread until the test pumps the
    // main run loop. This is why the join comes after the pump.
    std::thread other([&] { Queue::main()->sync([&] { ranOnMain = isMainThread(); }); });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return ranOnMain.load(); }));
    other.join();
}

TEST_F(QueueTest, GlobalQueueRunsWorkOffTheMainThreadAndAfterFiresInRealTime) {
    std::atomic<bool> onGlobal{false};
    Queue::global()->async([&] { onGlobal = !isMainThread() && Queue::global()->isCurrent(); });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return onGlobal.load(); }));

    auto start = std::chrono::steady_clock::now();
    bool fired = false;
    Queue::main()->after(0.1, [&] { fired = true; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return fired; }, 5));
    // With the real clock, after must wait at least its delay; the check accepts 5 ms less than
    // the 0.1 s asked for.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95));
}

TEST_F(QueueTest, OnceRunsExactlyOnceAcrossThreads) {
    // once takes a std::once_flag, and eight threads calling it at the same time must produce
    // exactly one run of the body.
    static std::once_flag flag;
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&] { once(flag, [&] { ++runs; }); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(runs, 1);
}
