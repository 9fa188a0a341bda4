#pragma once
// The main queue's work list, run by the main run loop on the main thread. A waiting run loop
// sleeps on a descriptor that posting makes readable, so it wakes for work and for nothing else;
// an outside event loop that runs this queue's work (the window's) is woken through a handler.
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

    // Takes the next task, waiting at most `waitSeconds` of real time for one (0: no wait; below 0:
    // no limit). None when the wait ended without work (time up, a stop or a wake-up).
    std::optional<Task> take(double waitSeconds);
    // Sleeps until work is posted, a stop or a wake-up, or `waitSeconds` pass (below 0: no limit).
    void wait(double waitSeconds);
    // Ends a wait on the descriptor; async-signal-safe (the wake handler is not called).
    static void wakeUp();
    // Makes the descriptor unreadable until the next post or wake-up.
    void clearWake();
    // Readable while posted work (or a wake-up) is waiting.
    int descriptor() const { return fd_; }
    // Whether a task waits to run.
    bool hasPendingTasks();
    // Called from whatever thread posts a task or asks the loop to stop, after the fact is
    // recorded: an outside event loop that runs this queue's work (the window's) wakes with it
    // instead of polling. None: only waits on the descriptor are woken.
    void setWakeHandler(std::function<void()> handler);
    bool stopRequested();
    void requestStop();
    void clearStop();

    MainQueue();
    ~MainQueue() override;

private:
    std::optional<Task> pop();
    // Makes the descriptor readable, then calls the handler (outside the lock: it may look at the
    // queue).
    void notifyReady(const std::shared_ptr<const std::function<void()>>& handler);

    // Guards tasks_, stop_ and wakeHandler_: other threads post to the main queue.
    std::mutex mutex_;
    std::deque<Task> tasks_;
    bool stop_ = false;
    std::shared_ptr<const std::function<void()>> wakeHandler_;
    // A pipe: written at each post, stop and wake-up; read when a wait ends. Not an eventfd: a
    // pipe's wake-up tells the scheduler that the writer is about to wait (a reply handed to the
    // main thread by the network thread), so the main thread runs on the writer's processor instead
    // of waking another.
    int fd_ = -1;       // the end read
    int writeFd_ = -1;  // the end written
};

void runAsCurrent(const std::shared_ptr<Queue>& queue, const Task& task);

}  // namespace platform
