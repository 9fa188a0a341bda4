#include "platform/MainQueue.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <stdexcept>

namespace platform {

namespace {
// The descriptor of the one main queue, for wakeUp() from a signal handler (no lock, no allocation).
std::atomic<int> wakeDescriptor{-1};
}  // namespace

std::shared_ptr<MainQueue> MainQueue::shared() {
    static auto* q = new std::shared_ptr<MainQueue>(std::make_shared<MainQueue>());
    return *q;
}

MainQueue::MainQueue() : Queue(Kind::Main, "com.apple.main-thread") {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("the main queue cannot make its wake-up descriptor");
    }
    fd_ = ends[0];
    writeFd_ = ends[1];
    int none = -1;
    wakeDescriptor.compare_exchange_strong(none, writeFd_);
}

MainQueue::~MainQueue() {
    int mine = writeFd_;
    wakeDescriptor.compare_exchange_strong(mine, -1);
    ::close(writeFd_);
    ::close(fd_);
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
    // A full pipe is readable already.
    char one = 1;
    (void)!::write(writeFd_, &one, 1);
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

std::optional<Task> MainQueue::pop() {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return std::nullopt;
    Task t = std::move(tasks_.front());
    tasks_.pop_front();
    return t;
}

std::optional<Task> MainQueue::take(double waitSeconds) {
    if (auto task = pop()) return task;
    if (waitSeconds == 0 || stopRequested()) return std::nullopt;
    wait(waitSeconds);
    return pop();
}

void MainQueue::wait(double waitSeconds) {
    // A post between the caller's look at the list and this poll has already made the descriptor
    // readable, so no wake-up is lost; one that was already taken care of only ends this wait early.
    pollfd fds{fd_, POLLIN, 0};
    int ms = waitSeconds < 0 ? -1 : static_cast<int>(std::min(std::ceil(waitSeconds * 1000.0), 2.0e9));
    if (::poll(&fds, 1, ms) > 0) clearWake();
}

void MainQueue::clearWake() {
    char bytes[256];
    while (::read(fd_, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes)) {
    }
}

void MainQueue::wakeUp() {
    int fd = wakeDescriptor.load();
    if (fd < 0) return;
    char one = 1;
    (void)!::write(fd, &one, 1);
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
