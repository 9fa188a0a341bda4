/*
 * Drives a timer source by handing plans to the shared scheduler. Each arm makes a fresh shared
 * switch, turns the previous one off, and schedules a task that holds the timer only weakly.
 * Rescheduling, cancel and destruction all turn the live switch off, so the old plan is dropped.
 * Nothing is armed until the source is resumed, and never after it is cancelled.
 */
#include "platform/DispatchTimer.h"

#include "platform/Clock.h"
#include "platform/Scheduler.h"

namespace platform {

std::shared_ptr<DispatchTimer> DispatchTimer::make(std::shared_ptr<Queue> queue) {
    return std::make_shared<DispatchTimer>(std::move(queue));
}

DispatchTimer::~DispatchTimer() {
    if (plan_) *plan_ = false;
}

void DispatchTimer::schedule(double startDelay, double interval) {
    std::lock_guard lock(mutex_);
    // A negative delay is treated as 0.
    startDelay_ = std::max(0.0, startDelay);
    interval_ = interval;
    if (resumed_ && !cancelled_) arm();
}

void DispatchTimer::setEventHandler(Task handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void DispatchTimer::resume() {
    std::lock_guard lock(mutex_);
    if (resumed_ || cancelled_) return;
    resumed_ = true;
    arm();
}

void DispatchTimer::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (plan_) *plan_ = false;
    handler_ = nullptr;
}

// Called with mutex_ held.
void DispatchTimer::arm() {
    if (plan_) *plan_ = false;
    auto plan = std::make_shared<std::atomic<bool>>(true);
    plan_ = plan;
    // A weak reference, so the plan does not keep the timer alive; once the owner lets go, lock()
    // fails and firing stops.
    std::weak_ptr<DispatchTimer> weak = shared_from_this();
    Scheduler::shared().schedule(
        Clock::now() + startDelay_, queue_,
        [weak, plan] {
            auto self = weak.lock();
            if (!self || !*plan) return;
            Task handler;
            {
                std::lock_guard lock(self->mutex_);
                // Copied under the lock and called outside it, so the handler can call cancel or
                // schedule on the same timer without deadlocking.
                handler = self->handler_;
            }
            if (handler) handler();
        },
        interval_ > 0 ? interval_ : 0, plan);
}

}  // namespace platform
