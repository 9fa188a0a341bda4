/*
 * Keeps every queue's delayed work in one heap and hands each item to its queue when it falls due.
 * Items are ordered by due time in nanoseconds, then by a booking number. Under the real clock a
 * detached thread sleeps until the earliest item is due and posts it. Under the virtual clock that
 * thread only waits, and advanceTo pops due items, moving the clock to each one and draining the
 * main run loop after each hand-over. A repeating item is booked again for its next turn at the
 * moment it falls due.
 */
#include "platform/Scheduler.h"

#include <condition_variable>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/RunLoop.h"

namespace platform {

// Sets the virtual clock; advanceTo moves it to each item's due time.
void setVirtualNanos(int64_t t);

struct Scheduler::Impl {
    struct Item {
        int64_t due;
        unsigned long seq;
        std::shared_ptr<Queue> queue;
        Task task;
        int64_t interval = 0;
        std::shared_ptr<std::atomic<bool>> active;
    };
    struct Later {
        // The heap keeps its "largest" item on top, so "later" ordering puts the earliest item
        // there; for two items due at 5 with numbers 3 and 7, number 3 goes first.
        bool operator()(const Item& a, const Item& b) const { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
    };

    // Guards items and stopped: any thread schedules.
    std::mutex mutex;
    std::condition_variable changed;
    std::priority_queue<Item, std::vector<Item>, Later> items;
    unsigned long nextSeq = 0;
    bool stopped = false;

    // Called with mutex held for an item that fell due: drops a stopped repeating item and books
    // the next turn of a live one. Returns whether the item is to be handed over.
    bool takeDue(const Item& item) {
        // A null flag means no stop condition; a flag that is false drops the item without booking
        // another turn, which ends the repetition.
        if (item.active && !*item.active) return false;
        if (item.interval > 0) {
            // The next turn is counted from the due time, not from the clock: an item due at 100
            // with interval 10 is booked for 110 even if it is handed over at 107.
            items.push(Item{item.due + item.interval, nextSeq++, item.queue, item.task, item.interval, item.active});
        }
        return true;
    }

    void handOverLoop() {
        std::unique_lock lock(mutex);
        for (;;) {
            if (stopped) return;
            // Under the virtual clock only a notify (schedule, wake, stop) ends this wait, and the
            // loop then checks again.
            if (Clock::isVirtual() || items.empty()) {
                changed.wait(lock);
                continue;
            }
            int64_t wait = items.top().due - clockNanos();
            if (wait > 0) {
                // Loops back after the wait, because an earlier item may have been booked
                // meanwhile.
                changed.wait_for(lock, std::chrono::nanoseconds(wait));
                continue;
            }
            Item item = items.top();
            items.pop();
            if (!takeDue(item)) continue;
            // Posts to the queue without the scheduler's mutex, so other threads can schedule
            // while it does.
            lock.unlock();
            item.queue->async(std::move(item.task));
            lock.lock();
        }
    }
};

namespace {
// Lets stopShared find the instance without creating one.
std::atomic<Scheduler*> made{nullptr};
}  // namespace

Scheduler& Scheduler::shared() {
    // Never destroyed: its thread runs until shutdown.
    static auto* s = made = new Scheduler();
    return *s;
}

void Scheduler::stopShared() {
    Scheduler* s = made;
    if (!s) return;
    decltype(s->impl_->items) dropped;  // destroyed outside the lock: a task's captures may schedule
    {
        std::lock_guard lock(s->impl_->mutex);
        s->impl_->stopped = true;
        // Moves every pending item out; later calls to schedule find stopped set and return.
        dropped.swap(s->impl_->items);
    }
    // Wakes the hand-over thread so that it sees stopped and returns.
    s->impl_->changed.notify_all();
}

Scheduler::Scheduler() : impl_(new Impl()) {
    // The thread holds its own copy of the Impl pointer and is detached.
    std::thread([impl = impl_] { impl->handOverLoop(); }).detach();
}

void Scheduler::schedule(double due, std::shared_ptr<Queue> queue, Task task, double interval,
                         std::shared_ptr<std::atomic<bool>> active) {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->stopped) return;
        impl_->items.push(Impl::Item{toNanos(due), impl_->nextSeq++, std::move(queue), std::move(task),
                                     interval > 0 ? toNanos(interval) : 0, std::move(active)});
    }
    impl_->changed.notify_all();
}

void Scheduler::advanceTo(int64_t target) {
    // Work already posted runs before time moves.
    RunLoop::drain();
    for (;;) {
        Impl::Item item;
        {
            std::lock_guard lock(impl_->mutex);
            if (impl_->items.empty() || impl_->items.top().due > target) break;
            item = impl_->items.top();
            impl_->items.pop();
            if (!impl_->takeDue(item)) continue;
        }
        // The clock stands at the item's due time when its task is posted and drained.
        setVirtualNanos(item.due);
        item.queue->async(std::move(item.task));
        RunLoop::drain();
    }
    // The clock ends at target even when nothing was due.
    setVirtualNanos(target);
    RunLoop::drain();
}

void Scheduler::wake() { impl_->changed.notify_all(); }

}  // namespace platform
