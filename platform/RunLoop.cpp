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

// How often runUntil looks at a condition that no posted work announces.
constexpr double kConditionLookSeconds = 0.05;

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
        // stop() wakes the driver's wait through the queue's wake handler, and the queue's own
        // wait through its descriptor.
        if (auto d = installedDriver()) {
            d->iterate(-1);
        } else if (auto task = q->take(-1)) {
            runAsCurrent(q, *task);
        }
    }
    q->clearStop();
}

void RunLoop::stop() { MainQueue::shared()->requestStop(); }

bool RunLoop::runOnce(double timeoutSeconds) {
    requireMain();
    auto q = MainQueue::shared();
    auto task = q->take(timeoutSeconds);
    if (!task) return false;
    runAsCurrent(q, *task);
    return true;
}

void RunLoop::wake() { MainQueue::wakeUp(); }

int RunLoop::wakeDescriptor() {
    requireMain();
    return MainQueue::shared()->descriptor();
}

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
            d->iterate(std::min(left, kConditionLookSeconds));
        } else if (auto task = q->take(std::min(left, kConditionLookSeconds))) {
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
    // Cleared first: work posted from here on makes the descriptor readable again.
    q->clearWake();
    int n = 0;
    while (auto task = q->take(0)) {
        runAsCurrent(q, *task);
        ++n;
    }
    return n;
}

}  // namespace platform
