#pragma once
// Delayed work of every queue, ordered by due time on the process clock. Under the real clock a
// thread hands due work to its queue; under the virtual clock Clock::advance does.
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/Queue.h"

namespace platform {

// The process clock in whole nanoseconds, and seconds converted to them.
int64_t clockNanos();
int64_t toNanos(double seconds);

class Scheduler {
public:
    static Scheduler& shared();
    // Hands `task` to `queue` once the clock reaches `due`. Work due at the same time runs in the
    // order it was scheduled. With an interval above 0 it is handed over again every interval for
    // as long as `active` holds; the next hand-over is booked before this one runs, so a repeating
    // source keeps its rhythm whatever thread runs it.
    void schedule(double due, std::shared_ptr<Queue> queue, Task task, double interval = 0,
                  std::shared_ptr<std::atomic<bool>> active = nullptr);
    // Virtual clock: runs everything due up to `target`, in order, moving the clock to each due
    // time and draining the main queue after each hand-over.
    void advanceTo(int64_t targetNanos);
    // Wakes the hand-over thread (the clock kind changed).
    void wake();
    // Shutdown: the hand-over thread ends and later work is dropped. Nothing when no scheduler was
    // made.
    static void stopShared();

private:
    Scheduler();
    struct Impl;
    Impl* impl_;
};

}  // namespace platform
