/*
 * Timers that keep themselves alive while scheduled and fire on the main queue through the
 * scheduler. Each arming books a hand-over that holds only a weak pointer and the generation
 * current at booking. Invalidation raises the generation, so a hand-over booked earlier does
 * nothing when it comes due.
 */
#include "platform/Timer.h"

#include <algorithm>
#include <cmath>

#include "platform/Clock.h"
#include "platform/Queue.h"
#include "platform/Scheduler.h"

namespace platform {

namespace {
// As on the phone, a non-positive interval is taken as a tenth of a millisecond.
double clampInterval(double interval) { return std::max(interval, 0.0001); }
}  // namespace

Timer::Timer(double interval, bool repeats, Callback callback, nlohmann::json userInfo)
    : interval_(clampInterval(interval)),
      repeats_(repeats),
      callback_(std::move(callback)),
      userInfo_(std::move(userInfo)) {}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback, nlohmann::json userInfo) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(callback), std::move(userInfo));
    // This self-reference is the only thing that keeps a timer alive without outside owners;
    // invalidate releases it.
    timer->selfWhileScheduled_ = timer;
    timer->arm(Clock::now() + timer->interval_);
    return timer;
}

void Timer::arm(double due) {
    due_ = due;
    std::weak_ptr<Timer> weak = shared_from_this();
    unsigned long generation = generation_;
    Scheduler::shared().schedule(due, Queue::main(), [weak, generation] {
        if (auto self = weak.lock()) self->onDue(generation);
    });
}

void Timer::onDue(unsigned long generation) {
    // Returns here when the hand-over was booked before an invalidate or before a later arming.
    if (!valid_ || generation != generation_) return;
    auto self = shared_from_this();
    if (repeats_) {
        // Missed firings are skipped, not queued up: the next one is the first due time after now.
        double next = due_ + interval_;
        double now = Clock::now();
        // Example: due 10, interval 2, now 15.5; 12 is already past, floor(5.5 / 2) + 1 = 3, so
        // the next due time is 16.
        if (next <= now) next = due_ + interval_ * (std::floor((now - due_) / interval_) + 1);
        // Armed before the callback runs, so a callback that invalidates also cancels this new
        // booking.
        arm(next);
        if (callback_) callback_(self);
    } else {
        if (callback_) callback_(self);
        invalidate();
    }
}

// Runs out of schedule: it neither re-arms nor moves the due time.
void Timer::fire() {
    if (!valid_) return;
    auto self = shared_from_this();
    if (callback_) callback_(self);
    if (!repeats_) invalidate();
}

void Timer::invalidate() {
    valid_ = false;
    ++generation_;
    callback_ = nullptr;
    selfWhileScheduled_.reset();
}

bool Timer::isValid() const { return valid_; }

}  // namespace platform
