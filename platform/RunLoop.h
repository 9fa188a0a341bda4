#pragma once
// The main run loop: runs the main queue's work on the main thread. The program's main() runs it
// until stopped; tests pump it until a condition holds or a time limit passes.
#include <functional>

namespace platform {

class RunLoop {
public:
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
