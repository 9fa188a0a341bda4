#include "platform/RunLoop.h"

#include <chrono>
#include <stdexcept>

#include "platform/MainQueue.h"

namespace platform {

namespace {

void requireMain() {
    if (!isMainThread()) throw std::logic_error("the main run loop runs on the main thread");
}

std::shared_ptr<RunLoopDriver>& installedDriver() {
    static auto* d = new std::shared_ptr<RunLoopDriver>();
    return *d;
}

double realSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void RunLoop::setDriver(std::shared_ptr<RunLoopDriver> driver) {
    requireMain();
    installedDriver() = std::move(driver);
}

std::shared_ptr<RunLoopDriver> RunLoop::driver() { return installedDriver(); }

void RunLoop::run() {
    requireMain();
    auto q = MainQueue::shared();
    q->clearStop();
    while (!q->stopRequested()) {
        // stop() wakes the driver's wait through the queue's wake handler.
        if (auto d = installedDriver()) {
            d->iterate(-1);
        } else if (auto task = q->take(0.5)) {
            runAsCurrent(q, *task);
        }
    }
    q->clearStop();
}

void RunLoop::stop() { MainQueue::shared()->requestStop(); }

bool RunLoop::runUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    requireMain();
    auto q = MainQueue::shared();
    const double deadline = realSeconds() + timeoutSeconds;
    for (;;) {
        if (condition()) return true;
        double left = deadline - realSeconds();
        if (left <= 0) return condition();
        // The condition may be made true by another thread without a task, hence the short waits.
        if (auto d = installedDriver()) {
            d->iterate(std::min(left, 0.05));
        } else if (auto task = q->take(std::min(left, 0.05))) {
            runAsCurrent(q, *task);
        }
    }
}

void RunLoop::runFor(double seconds) {
    runUntil([] { return false; }, seconds);
}

int RunLoop::drain() {
    requireMain();
    auto q = MainQueue::shared();
    int n = 0;
    while (auto task = q->take(0)) {
        runAsCurrent(q, *task);
        ++n;
    }
    return n;
}

}  // namespace platform
