#include "localcloud/cloud/WorkerPool.h"

#include <algorithm>

namespace localcloud {

WorkerPool::WorkerPool(std::size_t maxWorkers) : maxWorkers_(std::max<std::size_t>(1, maxWorkers)) {}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (shuttingDown_) return;
        jobs_.push_back(std::move(job));
        // Jobs beyond the idle workers get a worker of their own while the ceiling allows.
        if (jobs_.size() > idle_ && workers_.size() < maxWorkers_) workers_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
}

void WorkerPool::shutdown() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        shuttingDown_ = true;
        workers.swap(workers_);
    }
    wake_.notify_all();
    for (auto& worker : workers) worker.join();
}

std::size_t WorkerPool::workerCount() const {
    std::lock_guard lock(mutex_);
    return workers_.size();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            wake_.wait(lock, [this] { return !jobs_.empty() || shuttingDown_; });
            --idle_;
            // Queued connections are still served at shutdown, as far as they go without
            // waiting; the stopped loops then take them back no more.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace localcloud
