#pragma once
// The HTTPS server's workers. The library serves each connection, its TLS handshake and its idle
// keep-alive waits included, on one worker from start to end; a fixed handful of workers is held
// by as many idle clients. This pool starts a worker whenever none is free, up to a ceiling, so a
// waiting client holds only its own thread.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

namespace localcloud {

class WorkerPool : public httplib::TaskQueue {
public:
    explicit WorkerPool(std::size_t maxWorkers);
    ~WorkerPool() override;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void enqueue(std::function<void()> job) override;
    // Runs what is queued, then ends every worker.
    void shutdown() override;

    std::size_t workerCount() const;

private:
    void work();

    const std::size_t maxWorkers_;
    // Guards everything below: the accept thread enqueues while workers take jobs.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;
    std::size_t idle_ = 0;
    bool shuttingDown_ = false;
};

}  // namespace localcloud
