#pragma once
// The main queue's work list, run by the main run loop on the main thread.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/Queue.h"

namespace platform {

class MainQueue : public Queue {
public:
    static std::shared_ptr<MainQueue> shared();

    void async(Task task) override;
    bool isCurrent() const override { return isMainThread(); }

    // Takes the next task, waiting at most `waitSeconds` of real time for one (0: no wait).
    std::optional<Task> take(double waitSeconds);
    void wakeUp();
    bool stopRequested();
    void requestStop();
    void clearStop();

    MainQueue() : Queue(Kind::Main, "com.apple.main-thread") {}

private:
    // Guards tasks_ and stop_: other threads post to the main queue.
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Task> tasks_;
    bool stop_ = false;
};

void runAsCurrent(const std::shared_ptr<Queue>& queue, const Task& task);

}  // namespace platform
