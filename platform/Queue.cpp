#include "platform/Queue.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Scheduler.h"

namespace platform {

namespace {

// Taken while the libraries load, which happens on the process's first thread.
const std::thread::id mainThreadId = std::this_thread::get_id();

thread_local std::weak_ptr<Queue> currentQueue;

struct CurrentQueueScope {
    std::weak_ptr<Queue> previous;
    explicit CurrentQueueScope(std::weak_ptr<Queue> q) : previous(currentQueue) { currentQueue = std::move(q); }
    ~CurrentQueueScope() { currentQueue = previous; }
};

// Work shared between a queue object and its threads, so that pending work still runs after the
// last reference to the queue is gone (as a dispatch queue retains itself while it has work).
struct WorkList {
    std::mutex mutex;  // guards tasks and closing
    std::condition_variable ready;
    std::deque<Task> tasks;
    bool closing = false;

    void push(Task task) {
        {
            std::lock_guard lock(mutex);
            tasks.push_back(std::move(task));
        }
        ready.notify_one();
    }
    // Waits for the next task; none once closing and empty.
    std::optional<Task> pop() {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return !tasks.empty() || closing; });
        if (tasks.empty()) return std::nullopt;
        Task t = std::move(tasks.front());
        tasks.pop_front();
        return t;
    }
};

class GlobalQueue : public Queue {
public:
    GlobalQueue() : Queue(Kind::Global, "com.apple.root.default-qos"), work_(std::make_shared<WorkList>()) {}

    void start() {
        unsigned n = std::max(4u, std::min(8u, std::thread::hardware_concurrency()));
        std::weak_ptr<Queue> self = shared_from_this();
        for (unsigned i = 0; i < n; ++i) {
            std::thread([work = work_, self] {
                while (auto task = work->pop()) {
                    CurrentQueueScope scope(self);
                    (*task)();
                }
            }).detach();
        }
    }
    void async(Task task) override { work_->push(std::move(task)); }
    bool isCurrent() const override {
        auto q = currentQueue.lock();
        return q.get() == this;
    }

private:
    std::shared_ptr<WorkList> work_;
};

class SerialQueue : public Queue {
public:
    explicit SerialQueue(const std::string& label) : Queue(Kind::Serial, label), work_(std::make_shared<WorkList>()) {}

    ~SerialQueue() override {
        {
            std::lock_guard lock(work_->mutex);
            work_->closing = true;
        }
        work_->ready.notify_all();
    }

    void async(Task task) override {
        std::call_once(started_, [this] {
            std::weak_ptr<Queue> self = shared_from_this();
            std::thread([work = work_, self] {
                while (auto task = work->pop()) {
                    CurrentQueueScope scope(self);
                    (*task)();
                }
            }).detach();
        });
        work_->push(std::move(task));
    }
    bool isCurrent() const override {
        auto q = currentQueue.lock();
        return q.get() == this;
    }

private:
    std::shared_ptr<WorkList> work_;
    std::once_flag started_;
};

}  // namespace

bool isMainThread() { return std::this_thread::get_id() == mainThreadId; }

std::shared_ptr<Queue> Queue::main() { return MainQueue::shared(); }

std::shared_ptr<Queue> Queue::global() {
    static auto* q = [] {
        auto g = std::make_shared<GlobalQueue>();
        g->start();
        return new std::shared_ptr<Queue>(g);
    }();
    return *q;
}

std::shared_ptr<Queue> Queue::serial(const std::string& label) { return std::make_shared<SerialQueue>(label); }

std::shared_ptr<Queue> Queue::current() {
    if (auto q = currentQueue.lock()) return q;
    if (isMainThread()) return main();
    return nullptr;
}

void Queue::after(double seconds, Task task) {
    Scheduler::shared().schedule(Clock::now() + std::max(0.0, seconds), shared_from_this(), std::move(task));
}

void Queue::sync(const Task& task) {
    if (isCurrent()) {
        task();
        return;
    }
    if (kind() == Kind::Main && isMainThread()) {
        task();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    async([&] {
        try {
            task();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    finished.get();
}

// Lets the main queue mark its tasks as running on it.
void runAsCurrent(const std::shared_ptr<Queue>& queue, const Task& task) {
    CurrentQueueScope scope(queue);
    task();
}

}  // namespace platform
