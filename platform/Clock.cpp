/*
 * Keeps one process-wide ClockState that switches between the real steady clock and a virtual time
 * held as integer nanoseconds. useVirtual seeds the virtual time from the real one and records the
 * wall time, so that wallNow can add the virtual time elapsed since then. Virtual time moves
 * through advance (via the scheduler), sleepFor, and setVirtualNanos, which the scheduler calls
 * while stepping. The last of these never moves it backwards.
 */
#include "platform/Clock.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/Queue.h"
#include "platform/Scheduler.h"

namespace platform {

namespace {

struct ClockState {
    // Atomic so that the real-clock path reads it without taking the mutex.
    std::atomic<bool> isVirtual{false};
    std::mutex mutex;  // guards the virtual time, which threads other than main read
    // Whole nanoseconds, so that steps such as 0.999 + 2.001 land exactly on a timer due at 3.0.
    int64_t virtualNow = 0;
    int64_t virtualStart = 0;
    std::chrono::system_clock::time_point wallAtStart;
};

ClockState& state() {
    static auto* s = new ClockState();
    return *s;
}

int64_t realNanos() {
    // The epoch is the instant of the first call. The virtual clock starts on this same scale, so
    // now() is continuous at the switch.
    static const auto epoch = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - epoch).count();
}

}  // namespace

// Rounds rather than truncating, so a product just under a whole number of nanoseconds, such as
// 2999999999.9999995, becomes 3000000000.
int64_t toNanos(double seconds) { return std::llround(seconds * 1e9); }

int64_t clockNanos() {
    auto& s = state();
    if (!s.isVirtual) return realNanos();
    std::lock_guard lock(s.mutex);
    return s.virtualNow;
}

double Clock::now() { return static_cast<double>(clockNanos()) / 1e9; }

std::chrono::system_clock::time_point Clock::wallNow() {
    auto& s = state();
    if (!s.isVirtual) return std::chrono::system_clock::now();
    std::lock_guard lock(s.mutex);
    // Example: if the switch happened at virtual 5 s and it is now 8 s, the result is the recorded
    // wall time plus 3 s.
    auto elapsed = std::chrono::nanoseconds(s.virtualNow - s.virtualStart);
    return s.wallAtStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed);
}

bool Clock::isVirtual() { return state().isVirtual; }

void Clock::useVirtual() {
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        // A second call keeps the running virtual time rather than resetting it.
        if (s.isVirtual) return;
        s.virtualNow = s.virtualStart = realNanos();
        s.wallAtStart = std::chrono::system_clock::now();
        s.isVirtual = true;
    }
    Scheduler::shared().wake();
}

void Clock::setVirtualWallTime(std::chrono::system_clock::time_point now) {
    auto& s = state();
    if (!s.isVirtual) throw std::logic_error("Clock::setVirtualWallTime needs the virtual clock");
    std::lock_guard lock(s.mutex);
    auto elapsed = std::chrono::nanoseconds(s.virtualNow - s.virtualStart);
    // Back-computes the start from the elapsed virtual time, so wallNow reads exactly `now` at
    // this moment and moves on from there.
    s.wallAtStart = now - std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed);
}

void Clock::advance(double seconds) {
    if (!isVirtual()) throw std::logic_error("Clock::advance needs the virtual clock");
    if (!isMainThread()) throw std::logic_error("Clock::advance runs on the main thread");
    // The target is taken once from the current virtual time. Example: at 2.5 s, advance(0.5) asks
    // the scheduler to step to 3.0 s.
    Scheduler::shared().advanceTo(clockNanos() + toNanos(seconds));
}

void Clock::sleepFor(double seconds) {
    if (seconds <= 0) return;
    auto& s = state();
    if (s.isVirtual) {
        std::lock_guard lock(s.mutex);
        // Jumps time without going through the scheduler, so nothing fires here.
        s.virtualNow += toNanos(seconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Used by the scheduler while it steps through due work.
void setVirtualNanos(int64_t t) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Only forward: an earlier t, such as a due time already passed by sleepFor, leaves the time
    // as it is.
    if (t > s.virtualNow) s.virtualNow = t;
}

}  // namespace platform
