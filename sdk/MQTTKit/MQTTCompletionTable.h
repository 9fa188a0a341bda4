#pragma once
// Completion handlers of one kind (publish, subscribe, unsubscribe) waiting for the broker's
// acknowledgement, keyed by the message id that the library assigns.
//
// The library assigns the id inside the call that sends the packet, and the network loop may
// process the acknowledgement before the caller gets to store its handler. An acknowledgement that
// finds no handler while a registration is under way is therefore kept, and the registration that
// receives that id runs its handler instead of storing it: no handler is lost, none stays behind.
#include <functional>
#include <map>
#include <mutex>
#include <tuple>

template <typename... Args>
class MQTTCompletionTable {
public:
    using Handler = std::function<void(Args...)>;
    using Ready = std::function<void()>;

    // Before the library call that assigns the id.
    void willRegister() {
        std::lock_guard lock(mutex_);
        ++registering_;
    }

    // After that call. `assigned` is false when the library refused and gave no id: the handler is
    // then dropped. Returns the handler bound to its result when the acknowledgement came first;
    // the caller runs it.
    Ready didRegister(bool assigned, int mid, Handler handler) {
        std::lock_guard lock(mutex_);
        Ready ready;
        if (assigned) {
            auto early = early_.find(mid);
            if (early != early_.end()) {
                ready = [handler = std::move(handler), args = std::move(early->second)] { std::apply(handler, args); };
                early_.erase(early);
            } else {
                handlers_[mid] = std::move(handler);
            }
        }
        if (--registering_ == 0) early_.clear();
        return ready;
    }

    // From the library's acknowledgement callback. Returns the handler bound to its result, which
    // the caller runs outside any lock; empty when nobody waits for this id.
    Ready complete(int mid, Args... args) {
        std::lock_guard lock(mutex_);
        auto found = handlers_.find(mid);
        if (found == handlers_.end()) {
            if (registering_ > 0) early_.insert_or_assign(mid, std::tuple<Args...>(std::move(args)...));
            return {};
        }
        Ready ready = [handler = std::move(found->second), ... args = std::move(args)]() mutable {
            handler(std::move(args)...);
        };
        handlers_.erase(found);
        return ready;
    }

    // A lost link: nothing pending will be acknowledged any more.
    void clear() {
        std::lock_guard lock(mutex_);
        handlers_.clear();
        early_.clear();
    }

    size_t size() const {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }

private:
    // The caller's thread stores handlers while the network loop's queue completes them.
    mutable std::mutex mutex_;
    std::map<int, Handler> handlers_;
    std::map<int, std::tuple<Args...>> early_;
    int registering_ = 0;
};
