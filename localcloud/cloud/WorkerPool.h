#pragma once
// The HTTPS server's workers: each runs one whole request's handlers at a time. A worker is started
// whenever a request finds none free, up to a ceiling; requests beyond it wait their turn.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace localcloud {

class WorkerPool {
public:
    explicit WorkerPool(std::size_t maxWorkers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void enqueue(std::function<void()> job);
    // Runs what is queued, then ends every worker.
    void shutdown();

    std::size_t workerCount() const;

private:
    void work();

    const std::size_t maxWorkers_;
    // Guards everything below: the event loops enqueue while workers take jobs.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;
    std::size_t idle_ = 0;
    bool shuttingDown_ = false;
};

}  // namespace localcloud
