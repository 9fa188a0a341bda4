#include "platform/MainQueue.h"

namespace platform {

std::shared_ptr<MainQueue> MainQueue::shared() {
    static auto* q = new std::shared_ptr<MainQueue>(std::make_shared<MainQueue>());
    return *q;
}

void MainQueue::async(Task task) {
    std::shared_ptr<const std::function<void()>> handler;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        handler = wakeHandler_;
    }
    notifyReady(handler);
}

void MainQueue::notifyReady(const std::shared_ptr<const std::function<void()>>& handler) {
    ready_.notify_all();
    // Outside the lock: the handler may look at the queue.
    if (handler) (*handler)();
}

bool MainQueue::hasPendingTasks() {
    std::lock_guard lock(mutex_);
    return !tasks_.empty();
}

void MainQueue::setWakeHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    wakeHandler_ = handler ? std::make_shared<const std::function<void()>>(std::move(handler)) : nullptr;
}

std::optional<Task> MainQueue::take(double waitSeconds) {
    std::unique_lock lock(mutex_);
    if (tasks_.empty() && waitSeconds > 0 && !stop_) {
        ready_.wait_for(lock, std::chrono::duration<double>(waitSeconds), [&] { return !tasks_.empty() || stop_; });
    }
    if (tasks_.empty()) return std::nullopt;
    Task t = std::move(tasks_.front());
    tasks_.pop_front();
    return t;
}

void MainQueue::wakeUp() {
    std::unique_lock lock(mutex_);
    auto handler = wakeHandler_;
    lock.unlock();
    notifyReady(handler);
}

bool MainQueue::stopRequested() {
    std::lock_guard lock(mutex_);
    return stop_;
}

void MainQueue::requestStop() {
    std::shared_ptr<const std::function<void()>> handler;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        handler = wakeHandler_;
    }
    notifyReady(handler);
}

void MainQueue::clearStop() {
    std::lock_guard lock(mutex_);
    stop_ = false;
}

}  // namespace platform
