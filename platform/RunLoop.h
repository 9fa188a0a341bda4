#pragma once
// The main run loop: runs the main queue's work on the main thread. It sleeps until work is posted
// (a due timer is posted by the delayed-work thread at its time), so an idle program does not
// wake. The program's main() runs it until stopped; tests pump it until a condition holds or a
// time limit passes. An outside event loop either drives it (RunLoopDriver, the window's) or polls
// wakeDescriptor() and drains.
#include <functional>
#include <memory>

namespace platform {

// An outside event loop that runs the main queue's work among its own sources (the window's), so
// that the main thread has one loop. Installed, it is what run() and runUntil() turn.
class RunLoopDriver {
public:
    virtual ~RunLoopDriver() = default;
    // Waits at most `seconds` (below 0: until something happens; 0: not at all) for the loop's
    // events or main-queue work, then handles what is ready, at most one main-queue task among it.
    virtual void iterate(double seconds) = 0;
};

class RunLoop {
public:
    // Main thread only. None: the run loop waits on the main queue alone.
    static void setDriver(std::shared_ptr<RunLoopDriver> driver);
    static std::shared_ptr<RunLoopDriver> driver();

    // Runs until stop() (from any thread, or from a task).
    static void run();
    static void stop();

    // Runs at most one main-queue task, waiting up to `timeoutSeconds` for one (below 0: no limit),
    // on the queue itself: a loop with a driver installed is turned by run(). A wake-up or a stop
    // ends the wait without a task. Returns whether a task ran.
    static bool runOnce(double timeoutSeconds);
    // Ends a wait of run() or runOnce() without work (for a flag set outside the queue, such as a
    // signal's). Async-signal-safe.
    static void wake();
    // Readable while main-queue work (or a wake-up) is waiting: a host loop polls it and then calls
    // drain(). Main thread only.
    static int wakeDescriptor();

    // Runs main-queue work until `condition` holds or `timeoutSeconds` of real time pass. Returns
    // whether the condition held. For tests: a condition that another thread changes without
    // posting work is looked at every 50 ms as well.
    static bool runUntil(const std::function<bool()>& condition, double timeoutSeconds = 10.0);
    // Runs main-queue work for `seconds` of real time.
    static void runFor(double seconds);
    // Runs every main-queue task that is ready now, and the tasks they add, then returns; the wake
    // descriptor stays readable only for work posted after it began. Returns the number of tasks
    // run.
    static int drain();
};

}  // namespace platform
