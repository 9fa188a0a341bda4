#pragma once
// Dispatch queues: the main queue (run by the main run loop), one global concurrent queue, and
// labelled serial queues, each with async, delayed and synchronous submission.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

using Task = std::function<void()>;

class Queue : public std::enable_shared_from_this<Queue> {
public:
    enum class Kind { Main, Global, Serial };

    static std::shared_ptr<Queue> main();
    // The default-priority global queue: a small pool of threads, no ordering between tasks.
    static std::shared_ptr<Queue> global();
    // A new serial queue; its tasks run one at a time, in submission order, on a thread of its own.
    static std::shared_ptr<Queue> serial(const std::string& label);

    virtual ~Queue() = default;
    virtual void async(Task task) = 0;
    // Runs `task` after `seconds` on this queue (measured on the process clock).
    void after(double seconds, Task task);
    // Runs `task` on this queue and waits for it. Called on the queue itself it runs at once
    // instead of deadlocking.
    void sync(const Task& task);

    virtual bool isCurrent() const = 0;
    Kind kind() const { return kind_; }
    const std::string& label() const { return label_; }

    // The queue whose task is running on this thread, or none.
    static std::shared_ptr<Queue> current();

    // Shutdown (platform::Shutdown): every queue thread ends after the task under way, waiting for
    // them at most `graceSeconds`; work still queued, and work submitted later, is dropped. The
    // main queue is the caller's and is left as it is.
    static void stopAll(double graceSeconds);

protected:
    Queue(Kind kind, std::string label) : kind_(kind), label_(std::move(label)) {}

private:
    Kind kind_;
    std::string label_;
};

bool isMainThread();

// dispatch_once: runs `task` exactly once for `flag`, whatever the threads.
inline void once(std::once_flag& flag, const Task& task) { std::call_once(flag, task); }

}  // namespace platform
