#pragma once
// The main queue's work list, run by the main run loop on the main thread.
#include <condition_variable>
#include <deque>
#include <functional>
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
    // Whether a task waits to run.
    bool hasPendingTasks();
    // Called from whatever thread posts a task or asks the loop to stop, after the fact is
    // recorded: an outside event loop that runs this queue's work (the window's) wakes with it
    // instead of polling. None: only the waits in take() are woken.
    void setWakeHandler(std::function<void()> handler);
    bool stopRequested();
    void requestStop();
    void clearStop();

    MainQueue() : Queue(Kind::Main, "com.apple.main-thread") {}

private:
    void notifyReady(const std::shared_ptr<const std::function<void()>>& handler);
    // Guards tasks_, stop_ and wakeHandler_: other threads post to the main queue.
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Task> tasks_;
    bool stop_ = false;
    std::shared_ptr<const std::function<void()>> wakeHandler_;
};

void runAsCurrent(const std::shared_ptr<Queue>& queue, const Task& task);

}  // namespace platform
