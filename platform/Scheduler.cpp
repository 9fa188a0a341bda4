#include "platform/Scheduler.h"

#include <condition_variable>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/RunLoop.h"

namespace platform {

void setVirtualNow(double t);

struct Scheduler::Impl {
    struct Item {
        double due;
        unsigned long seq;
        std::shared_ptr<Queue> queue;
        Task task;
    };
    struct Later {
        bool operator()(const Item& a, const Item& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };

    // Guards items: any thread schedules.
    std::mutex mutex;
    std::condition_variable changed;
    std::priority_queue<Item, std::vector<Item>, Later> items;
    unsigned long nextSeq = 0;

    void handOverLoop() {
        std::unique_lock lock(mutex);
        for (;;) {
            if (Clock::isVirtual() || items.empty()) {
                changed.wait(lock);
                continue;
            }
            double wait = items.top().due - Clock::now();
            if (wait > 0) {
                changed.wait_for(lock, std::chrono::duration<double>(wait));
                continue;
            }
            Item item = items.top();
            items.pop();
            lock.unlock();
            item.queue->async(std::move(item.task));
            lock.lock();
        }
    }
};

Scheduler& Scheduler::shared() {
    // Never destroyed: its thread runs until the process ends.
    static auto* s = new Scheduler();
    return *s;
}

Scheduler::Scheduler() : impl_(new Impl()) {
    std::thread([impl = impl_] { impl->handOverLoop(); }).detach();
}

void Scheduler::schedule(double due, std::shared_ptr<Queue> queue, Task task) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->items.push(Impl::Item{due, impl_->nextSeq++, std::move(queue), std::move(task)});
    }
    impl_->changed.notify_all();
}

void Scheduler::advanceTo(double target) {
    RunLoop::drain();
    for (;;) {
        Impl::Item item;
        {
            std::lock_guard lock(impl_->mutex);
            if (impl_->items.empty() || impl_->items.top().due > target) break;
            item = impl_->items.top();
            impl_->items.pop();
        }
        setVirtualNow(item.due);
        item.queue->async(std::move(item.task));
        RunLoop::drain();
    }
    setVirtualNow(target);
    RunLoop::drain();
}

void Scheduler::wake() { impl_->changed.notify_all(); }

}  // namespace platform
