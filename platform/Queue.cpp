#include "platform/Queue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Scheduler.h"
#include "platform/Shutdown.h"

namespace platform {

namespace {

// Taken while the libraries load, which happens on the process's first thread.
const std::thread::id mainThreadId = std::this_thread::get_id();

thread_local std::weak_ptr<Queue> currentQueue;
struct WorkList;
// The work list this thread runs, if it is a queue's thread.
thread_local const WorkList* currentWork = nullptr;

struct CurrentQueueScope {
    std::weak_ptr<Queue> previous;
    explicit CurrentQueueScope(std::weak_ptr<Queue> q) : previous(currentQueue) { currentQueue = std::move(q); }
    ~CurrentQueueScope() { currentQueue = previous; }
};

// Work shared between a queue object and its threads, so that pending work still runs after the
// last reference to the queue is gone (as a dispatch queue retains itself while it has work).
struct WorkList {
    std::mutex mutex;  // guards tasks, closing, stopped and threads
    std::condition_variable ready;
    std::condition_variable finished;
    std::deque<Task> tasks;
    bool closing = false;  // the queue is gone: run what is left, then end
    bool stopped = false;  // shutdown: end after the task under way; what is left is dropped
    int threads = 0;       // threads running this list

    void push(Task task) {
        {
            std::lock_guard lock(mutex);
            if (stopped) return;
            tasks.push_back(std::move(task));
        }
        ready.notify_one();
    }
    // Waits for the next task; none once stopped, or once closing and empty.
    std::optional<Task> pop() {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return stopped || !tasks.empty() || closing; });
        if (stopped || tasks.empty()) return std::nullopt;
        Task t = std::move(tasks.front());
        tasks.pop_front();
        return t;
    }
};

// Every list that has threads, so that shutdown can stop them.
struct Lists {
    std::mutex mutex;  // guards all
    std::vector<std::weak_ptr<WorkList>> all;
};
Lists& lists() {
    static auto* l = new Lists();  // used from exit handlers: never destroyed
    return *l;
}

// The thread that runs a list's tasks on behalf of `queue`.
void startThread(const std::shared_ptr<WorkList>& work, std::weak_ptr<Queue> queue) {
    {
        std::lock_guard lock(work->mutex);
        if (work->stopped) return;
        ++work->threads;
    }
    {
        std::lock_guard lock(lists().mutex);
        std::erase_if(lists().all, [](const std::weak_ptr<WorkList>& w) { return w.expired(); });
        lists().all.push_back(work);
    }
    std::thread([work, queue] {
        currentWork = work.get();
        while (auto task = work->pop()) {
            CurrentQueueScope scope(queue);
            (*task)();
        }
        std::lock_guard lock(work->mutex);
        --work->threads;
        work->finished.notify_all();
    }).detach();
}

class GlobalQueue : public Queue {
public:
    GlobalQueue() : Queue(Kind::Global, "com.apple.root.default-qos"), work_(std::make_shared<WorkList>()) {}

    void start() {
        unsigned n = std::max(4u, std::min(8u, std::thread::hardware_concurrency()));
        for (unsigned i = 0; i < n; ++i) startThread(work_, weak_from_this());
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
        std::call_once(started_, [this] { startThread(work_, weak_from_this()); });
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

void Queue::stopAll(double graceSeconds) {
    std::vector<std::shared_ptr<WorkList>> running;
    {
        std::lock_guard lock(lists().mutex);
        for (const auto& w : lists().all) {
            if (auto work = w.lock()) running.push_back(std::move(work));
        }
    }
    for (const auto& work : running) {
        std::deque<Task> dropped;  // destroyed outside the lock: a task's captures may post work
        {
            std::lock_guard lock(work->mutex);
            work->stopped = true;
            dropped.swap(work->tasks);
        }
        work->ready.notify_all();
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(graceSeconds);
    for (const auto& work : running) {
        // The thread that shuts down may itself be one of a queue's: it cannot wait for itself.
        int self = work.get() == currentWork ? 1 : 0;
        std::unique_lock lock(work->mutex);
        work->finished.wait_until(lock, deadline, [&] { return work->threads <= self; });
    }
}

std::shared_ptr<Queue> Queue::current() {
    if (auto q = currentQueue.lock()) return q;
    if (isMainThread()) return main();
    return nullptr;
}

void Queue::after(double seconds, Task task) {
    Scheduler::shared().schedule(Clock::now() + std::max(0.0, seconds), shared_from_this(), std::move(task));
}

void Queue::sync(const Task& task) {
    // During shutdown a queue's thread may be gone: the work runs here rather than never.
    if (isCurrent() || (kind() != Kind::Main && Shutdown::isShuttingDown())) {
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
