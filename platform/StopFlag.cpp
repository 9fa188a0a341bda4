#include "platform/StopFlag.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/Clock.h"
#include "platform/Queue.h"
#include "platform/Scheduler.h"

namespace platform {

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
    std::unique_lock lock(s.mutex);
    if (!Clock::isVirtual()) {
        return !s.changed.wait_for(lock, std::chrono::duration<double>(seconds), [&s] { return s.raised.load(); });
    }
    // The scheduler hands the wake-up over when a test's advance() passes the end of the pause.
    double due = Clock::now() + seconds;
    int64_t end = toNanos(due);  // as the scheduler reckons it
    std::weak_ptr<State> weak = state_;
    Scheduler::shared().schedule(due, Queue::global(), [weak] {
        if (auto state = weak.lock()) {
            std::lock_guard wake(state->mutex);
            state->changed.notify_all();
        }
    });
    s.changed.wait(lock, [&s, end] { return s.raised || clockNanos() >= end; });
    return !s.raised;
}

}  // namespace platform
