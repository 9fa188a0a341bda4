#pragma once
// The HTTPS server's workers: each serves one connection at a time, for as long as its client sends
// or takes something without pause. A worker is started whenever a connection finds none free, up
// to a ceiling; connections beyond it wait their turn.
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
