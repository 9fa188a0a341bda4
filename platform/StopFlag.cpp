#include "platform/StopFlag.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/Clock.h"
#include "platform/Queue.h"
#include "platform/Scheduler.h"

namespace platform {

namespace {

// Under the virtual clock, where a pausing thread stands: in its n-th pause, between pauses, or
// gone. The main thread, waking it, waits until it pauses again or ends, so that what a loop does
// between two pauses happens at one moment of virtual time, whatever the machine's load.
struct ThreadMark {
    std::mutex mutex;
    std::condition_variable changed;
    unsigned long pauses = 0;
    bool inPause = false;
    bool exited = false;
};

struct MarkHolder {
    std::shared_ptr<ThreadMark> mark = std::make_shared<ThreadMark>();
    ~MarkHolder() {
        {
            std::lock_guard lock(mark->mutex);
            mark->exited = true;
        }
        mark->changed.notify_all();
    }
};

std::shared_ptr<ThreadMark> thisThreadMark() {
    thread_local MarkHolder holder;
    return holder.mark;
}

// A woken thread that neither pauses again nor ends within this (it waits for the main thread,
// say) is left to run on its own.
constexpr auto kWakeHandshake = std::chrono::seconds(2);

std::atomic<int> pausing{0};

}  // namespace

// Shared with the wake-ups booked on the scheduler, which may fire after the flag is gone.
struct StopFlag::State {
    std::atomic<bool> raised{false};
    std::mutex mutex;  // with `changed`: a pause sleeps on it until raised or (virtual clock) woken
    std::condition_variable changed;
};

StopFlag::StopFlag() : state_(std::make_shared<State>()) {}

StopFlag::~StopFlag() { raise(); }

void StopFlag::raise() {
    {
        std::lock_guard lock(state_->mutex);
        state_->raised = true;
    }
    state_->changed.notify_all();
}

bool StopFlag::isRaised() const { return state_->raised; }

bool StopFlag::pause(double seconds) {
    auto& s = *state_;
    if (s.raised) return false;
    if (seconds <= 0) return true;
    if (!Clock::isVirtual()) {
        std::unique_lock lock(s.mutex);
        return !s.changed.wait_for(lock, std::chrono::duration<double>(seconds), [&s] { return s.raised.load(); });
    }
    auto mark = thisThreadMark();
    unsigned long pause;
    {
        std::lock_guard lock(mark->mutex);
        pause = mark->pauses + 1;
    }
    double due = Clock::now() + seconds;
    int64_t end = toNanos(due);  // as the scheduler reckons it
    std::weak_ptr<State> weak = state_;
    // Handed to the main queue when a test's advance() reaches the end of the pause; it runs there
    // before time moves on. The pause is booked before it is announced: the main thread, waiting
    // for this loop to pause again, goes on only once the next wake-up is on the scheduler.
    Scheduler::shared().schedule(due, Queue::main(), [weak, mark, pause] {
        auto state = weak.lock();
        if (!state) return;
        std::unique_lock lock(mark->mutex);
        mark->changed.wait_for(lock, kWakeHandshake, [&] { return mark->exited || mark->pauses >= pause; });
        if (mark->inPause && mark->pauses == pause) {
            std::lock_guard wake(state->mutex);
            state->changed.notify_all();
        }
        // The thread may have seen the clock pass before this ran; either way it goes on now, and
        // time waits for its next pause (or its end). A raised loop need not pause again.
        if (state->raised) return;
        mark->changed.wait_for(lock, kWakeHandshake, [&] { return mark->exited || mark->pauses > pause; });
    });
    {
        std::lock_guard lock(mark->mutex);
        mark->pauses = pause;
        mark->inPause = true;
        ++pausing;
    }
    mark->changed.notify_all();
    bool passed;
    {
        std::unique_lock lock(s.mutex);
        s.changed.wait(lock, [&s, end] { return s.raised || clockNanos() >= end; });
        passed = !s.raised;
    }
    {
        std::lock_guard lock(mark->mutex);
        mark->inPause = false;
        --pausing;
    }
    return passed;
}

int StopFlag::virtualPauses() { return pausing; }

}  // namespace platform
