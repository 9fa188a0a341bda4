#include "platform/DispatchTimer.h"

#include "platform/Clock.h"
#include "platform/Scheduler.h"

namespace platform {

std::shared_ptr<DispatchTimer> DispatchTimer::make(std::shared_ptr<Queue> queue) {
    return std::make_shared<DispatchTimer>(std::move(queue));
}

void DispatchTimer::schedule(double startDelay, double interval) {
    std::lock_guard lock(mutex_);
    startDelay_ = std::max(0.0, startDelay);
    interval_ = interval;
    ++generation_;
    if (resumed_ && !cancelled_) arm(Clock::now() + startDelay_, generation_);
}

void DispatchTimer::setEventHandler(Task handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void DispatchTimer::resume() {
    std::lock_guard lock(mutex_);
    if (resumed_ || cancelled_) return;
    resumed_ = true;
    arm(Clock::now() + startDelay_, generation_);
}

void DispatchTimer::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    ++generation_;
    handler_ = nullptr;
}

// Called with mutex_ held.
void DispatchTimer::arm(double due, unsigned long generation) {
    std::weak_ptr<DispatchTimer> weak = shared_from_this();
    Scheduler::shared().schedule(due, queue_, [weak, generation, due] {
        auto self = weak.lock();
        if (!self) return;
        Task handler;
        {
            std::lock_guard lock(self->mutex_);
            if (self->cancelled_ || generation != self->generation_) return;
            handler = self->handler_;
            if (self->interval_ > 0) self->arm(due + self->interval_, generation);
        }
        if (handler) handler();
    });
}

}  // namespace platform
