#include "platform/Shutdown.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/Queue.h"
#include "platform/Scheduler.h"

namespace platform::Shutdown {

namespace {

// How long the queues' running work is waited for before the process goes on ending.
constexpr double kGraceSeconds = 2.0;

struct Steps {
    std::mutex mutex;  // guards list: steps are added from any thread
    std::vector<std::function<void()>> list;
    std::atomic<bool> shuttingDown{false};
};

Steps& steps() {
    static auto* s = new Steps();  // used from exit handlers: never destroyed
    return *s;
}

extern "C" void runAtExit() { run(); }

}  // namespace

void add(std::function<void()> step) {
    if (!step) return;
    {
        std::lock_guard lock(steps().mutex);
        steps().list.push_back(std::move(step));
    }
    // Added while shutting down, the step is run by the shutdown under way.
    if (!steps().shuttingDown) std::atexit(runAtExit);
}

void run() {
    steps().shuttingDown = true;
    for (;;) {
        std::function<void()> step;
        {
            std::lock_guard lock(steps().mutex);
            if (steps().list.empty()) break;
            step = std::move(steps().list.back());
            steps().list.pop_back();
        }
        step();
    }
    Scheduler::stopShared();
    Queue::stopAll(kGraceSeconds);
}

bool isShuttingDown() { return steps().shuttingDown; }

}  // namespace platform::Shutdown
