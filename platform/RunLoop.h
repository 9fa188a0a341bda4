#pragma once
// The main run loop: runs the main queue's work on the main thread. The program's main() runs it
// until stopped; tests pump it until a condition holds or a time limit passes.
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

    // Runs main-queue work until `condition` holds (checked before and after each task) or
    // `timeoutSeconds` of real time pass. Returns whether the condition held.
    static bool runUntil(const std::function<bool()>& condition, double timeoutSeconds = 10.0);
    // Runs main-queue work for `seconds` of real time.
    static void runFor(double seconds);
    // Runs every main-queue task that is ready now, and the tasks they add, then returns.
    // Returns the number of tasks run.
    static int drain();
};

}  // namespace platform
