#pragma once
// A timer source on a queue (dispatch_source timer): fires its handler on the queue after the start
// delay and then every interval, until cancelled. The owner keeps the source alive; a source that
// is released stops firing.
#include <atomic>
#include <memory>

#include "platform/Queue.h"

namespace platform {

class DispatchTimer : public std::enable_shared_from_this<DispatchTimer> {
public:
    static std::shared_ptr<DispatchTimer> make(std::shared_ptr<Queue> queue);
    ~DispatchTimer();

    // An interval of 0 or less makes a one-shot source. Rescheduling replaces the earlier plan.
    void schedule(double startDelay, double interval);
    void setEventHandler(Task handler);
    void resume();
    void cancel();
    bool isCancelled() const { return cancelled_; }

    explicit DispatchTimer(std::shared_ptr<Queue> queue) : queue_(std::move(queue)) {}

private:
    void arm();

    std::shared_ptr<Queue> queue_;
    // Guards the handler and the plan: the source is driven from any thread.
    std::mutex mutex_;
    Task handler_;
    double startDelay_ = 0;
    double interval_ = 0;
    bool resumed_ = false;
    std::atomic<bool> cancelled_{false};
    // The live plan's switch; the scheduler drops a plan whose switch is off.
    std::shared_ptr<std::atomic<bool>> plan_;
};

}  // namespace platform
