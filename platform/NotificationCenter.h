#pragma once
// Notifications (NSNotificationCenter): observers by name, delivered synchronously on the posting
// thread, in registration order.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

struct Notification {
    std::string name;
    std::shared_ptr<void> object;  // the sender, or none
    nlohmann::json userInfo;       // null when there is none
};

class NotificationCenter;

// Keeps an observation alive; destroying it (or calling remove()) stops deliveries, also to a
// delivery already under way on another thread once it returns.
class ObserverToken {
public:
    ~ObserverToken();
    void remove();
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;

private:
    friend class NotificationCenter;
    ObserverToken(std::weak_ptr<NotificationCenter> center, unsigned long id) : center_(std::move(center)), id_(id) {}
    std::weak_ptr<NotificationCenter> center_;
    unsigned long id_;
};

class NotificationCenter : public std::enable_shared_from_this<NotificationCenter> {
public:
    using Handler = std::function<void(const Notification&)>;

    static std::shared_ptr<NotificationCenter> defaultCenter();

    // `name` empty observes every notification. `object`, when given, restricts to that sender.
    [[nodiscard]] std::unique_ptr<ObserverToken> addObserver(const std::string& name, Handler handler,
                                                             std::shared_ptr<void> object = nullptr);
    void post(const std::string& name, std::shared_ptr<void> object = nullptr, nlohmann::json userInfo = nullptr);
    void post(const Notification& notification);

    size_t observerCount(const std::string& name) const;

private:
    friend class ObserverToken;
    struct Entry {
        unsigned long id;
        std::string name;
        std::weak_ptr<void> object;
        bool hasObject;
        std::shared_ptr<Handler> handler;
    };
    void removeObserver(unsigned long id);

    // Guards entries_: observers are added and removed from any thread.
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    unsigned long nextId_ = 1;
};

}  // namespace platform
