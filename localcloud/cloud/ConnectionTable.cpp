#include "localcloud/cloud/ConnectionTable.h"

#include <algorithm>

namespace localcloud {

ConnectionTable::ConnectionTable(Limits limits)
    : limits_{std::max<std::size_t>(1, limits.total),
              std::clamp<std::size_t>(limits.perAddress, 1, std::max<std::size_t>(1, limits.total))} {}

std::optional<ConnectionTable::Id> ConnectionTable::admit(const std::string& address, Clock::time_point since,
                                                          std::function<void()> close) {
    std::lock_guard lock(mutex_);
    auto source = sources_.find(address);
    if (source != sources_.end() && source->second.open >= limits_.perAddress && !closeFirst(source->second.waiting)) {
        return std::nullopt;
    }
    if (entries_.size() >= limits_.total && !closeFirst(waiting_)) return std::nullopt;

    Id id = next_++;
    entries_.emplace(id, Entry{address, since, std::move(close)});
    Source& from = sources_[address];
    ++from.open;
    from.waiting.emplace(since, id);
    waiting_.emplace(since, id);
    return id;
}

bool ConnectionTable::waiting(Id id, Clock::time_point since) {
    std::lock_guard lock(mutex_);
    auto entry = entries_.find(id);
    if (entry == entries_.end()) return false;
    stopWaiting(id, entry->second);
    entry->second.waitingSince = since;
    waiting_.emplace(since, id);
    sources_[entry->second.address].waiting.emplace(since, id);
    return true;
}

bool ConnectionTable::serving(Id id) {
    std::lock_guard lock(mutex_);
    auto entry = entries_.find(id);
    if (entry == entries_.end()) return false;
    stopWaiting(id, entry->second);
    return true;
}

void ConnectionTable::remove(Id id) {
    std::lock_guard lock(mutex_);
    erase(id);
}

bool ConnectionTable::closeLongestWaiting() {
    std::lock_guard lock(mutex_);
    return closeFirst(waiting_);
}

std::size_t ConnectionTable::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::size_t ConnectionTable::size(const std::string& address) const {
    std::lock_guard lock(mutex_);
    auto source = sources_.find(address);
    return source == sources_.end() ? 0 : source->second.open;
}

bool ConnectionTable::closeFirst(const Waiting& waiting) {
    if (waiting.empty()) return false;
    Id id = waiting.begin()->second;
    auto entry = entries_.find(id);
    if (entry->second.close) entry->second.close();
    erase(id);
    return true;
}

void ConnectionTable::stopWaiting(Id id, Entry& entry) {
    if (!entry.waitingSince) return;
    waiting_.erase({*entry.waitingSince, id});
    sources_[entry.address].waiting.erase({*entry.waitingSince, id});
    entry.waitingSince.reset();
}

void ConnectionTable::erase(Id id) {
    auto entry = entries_.find(id);
    if (entry == entries_.end()) return;
    stopWaiting(id, entry->second);
    auto source = sources_.find(entry->second.address);
    if (source != sources_.end() && --source->second.open == 0) sources_.erase(source);
    entries_.erase(entry);
}

}  // namespace localcloud
