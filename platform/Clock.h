#pragma once
// The time source of the process. Real by default; tests switch to a virtual clock that moves only
// when they advance it, so that timer-driven behaviour is tested without sleeping.
#include <chrono>
#include <functional>

namespace platform {

class Clock {
public:
    // Seconds on a monotonic scale (timers and delays are measured on it).
    static double now();
    // Wall-clock time (dates shown or sent). Under the virtual clock it moves with advance().
    static std::chrono::system_clock::time_point wallNow();

    static bool isVirtual();
    // Switch the process to a virtual clock starting at the current real time. Call before any
    // timer is scheduled (normally first thing in a test).
    static void useVirtual();
    // Virtual clock only: the wall clock reads `now` at this moment and moves on with advance()
    // (a screen test of what a date or a time of day shows).
    static void setVirtualWallTime(std::chrono::system_clock::time_point now);
    // Virtual clock only, main thread only: move time forward by `seconds`, firing every timer and
    // delayed work that falls due, in due order, and running the main queue's work they cause
    // before time moves on.
    static void advance(double seconds);

    // Blocks the calling thread (NSThread sleepForTimeInterval). Under the virtual clock it does not
    // wait: time jumps forward without firing anything; what fell due runs at the next pump.
    static void sleepFor(double seconds);
};

}  // namespace platform
