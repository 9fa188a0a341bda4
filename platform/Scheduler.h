#pragma once
// Delayed work of every queue, ordered by due time on the process clock. Under the real clock a
// thread hands due work to its queue; under the virtual clock Clock::advance does.
#include <memory>

#include "platform/Queue.h"

namespace platform {

class Scheduler {
public:
    static Scheduler& shared();
    // Hands `task` to `queue` once the clock reaches `due`. Work due at the same time runs in the
    // order it was scheduled.
    void schedule(double due, std::shared_ptr<Queue> queue, Task task);
    // Virtual clock: runs everything due up to `target`, in order, moving the clock to each due
    // time and draining the main queue after each hand-over.
    void advanceTo(double target);
    // Wakes the hand-over thread (the clock kind changed).
    void wake();

private:
    Scheduler();
    struct Impl;
    Impl* impl_;
};

}  // namespace platform
