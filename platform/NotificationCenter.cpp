/*
 * Keeps a mutex-guarded list of observer entries, each with an id, a name filter, an optional
 * weakly held sender and a shared handler. addObserver hands back a token linked weakly to the
 * center, and the token erases its entry when removed or destroyed. post collects the matching
 * handlers under the lock, then calls them outside it, checking before each call that the entry
 * still exists.
 */
#include "platform/NotificationCenter.h"

#include <algorithm>

namespace platform {

ObserverToken::~ObserverToken() { remove(); }

// Resetting the weak link makes a second remove() and the later destructor do nothing; a center
// that is already gone is skipped.
void ObserverToken::remove() {
    if (auto center = center_.lock()) center->removeObserver(id_);
    center_.reset();
}

std::shared_ptr<NotificationCenter> NotificationCenter::defaultCenter() {
    static auto* center = new std::shared_ptr<NotificationCenter>(std::make_shared<NotificationCenter>());
    return *center;
}

std::unique_ptr<ObserverToken> NotificationCenter::addObserver(const std::string& name, Handler handler,
                                                               std::shared_ptr<void> object) {
    std::lock_guard lock(mutex_);
    unsigned long id = nextId_++;
    // The sender is held weakly, so an observation does not keep it alive; hasObject separates a
    // sender filter from no filter.
    entries_.push_back(Entry{id, name, object, object != nullptr, std::make_shared<Handler>(std::move(handler))});
    return std::unique_ptr<ObserverToken>(new ObserverToken(weak_from_this(), id));
}

void NotificationCenter::removeObserver(unsigned long id) {
    std::lock_guard lock(mutex_);
    // Removing an id that is not present changes nothing.
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void NotificationCenter::post(const std::string& name, std::shared_ptr<void> object, nlohmann::json userInfo) {
    post(Notification{name, std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    // Deliver to a snapshot, so that handlers may add or remove observers; an observer removed
    // during this delivery is skipped from then on.
    std::vector<std::pair<unsigned long, std::shared_ptr<Handler>>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_) {
            if (!e.name.empty() && e.name != notification.name) continue;
            // Senders match by pointer identity, not by value.
            if (e.hasObject && e.object.lock() != notification.object) continue;
            targets.emplace_back(e.id, e.handler);
        }
    }
    for (const auto& [id, handler] : targets) {
        bool stillObserving;
        {
            std::lock_guard lock(mutex_);
            // This check is taken again under the lock for each target, so an observer removed by
            // an earlier handler in this post is skipped.
            stillObserving =
                std::any_of(entries_.begin(), entries_.end(), [id = id](const Entry& e) { return e.id == id; });
        }
        // The shared handler stays alive even if its entry was erased after the check.
        if (stillObserving && *handler) (*handler)(notification);
    }
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(mutex_);
    // Counts only exact name matches; observers of every notification (empty name) are counted
    // only when name is empty.
    return std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

}  // namespace platform
