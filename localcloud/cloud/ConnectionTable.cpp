/*
 * Each connection is an entry by id holding its address and, while it waits, its key; that key
 * also sits in the all-sources set and in its source's set. open_ and each source's open count
 * take in only entries not closing. closeFirst takes the smallest key, and a closed entry stays
 * until remove erases it.
 */
#include "localcloud/cloud/ConnectionTable.h"

#include <algorithm>

namespace localcloud {

// Both ceilings are at least 1, and the per-address one is never above the total: {0, 5} becomes
// {1, 1}, and {10, 20} becomes {10, 10}.
ConnectionTable::ConnectionTable(Limits limits)
    : limits_{std::max<std::size_t>(1, limits.total),
              std::clamp<std::size_t>(limits.perAddress, 1, std::max<std::size_t>(1, limits.total))} {}

std::optional<ConnectionTable::Id> ConnectionTable::admit(const std::string& address, Clock::time_point since,
                                                          std::function<void()> close) {
    std::lock_guard lock(mutex_);
    auto source = sources_.find(address);
    // The source's own ceiling is checked first: closing one of its waiting connections also
    // lowers open_, so the total check below then passes. With none of its connections waiting,
    // the new one is refused.
    if (source != sources_.end() && source->second.open >= limits_.perAddress && !closeFirst(source->second.waiting)) {
        return std::nullopt;
    }
    if (open_ >= limits_.total && !closeFirst(waiting_)) return std::nullopt;

    Id id = next_++;
    // A new connection has had nothing answered, so it sorts among the first to go.
    Key key{false, since, id};
    entries_.emplace(id, Entry{address, key, std::move(close)});
    ++open_;
    Source& from = sources_[address];
    ++from.open;
    from.waiting.insert(key);
    waiting_.insert(key);
    return id;
}

bool ConnectionTable::waiting(Id id, Clock::time_point since, bool answered) {
    std::lock_guard lock(mutex_);
    auto entry = entries_.find(id);
    if (entry == entries_.end() || entry->second.closing) return false;
    stopWaiting(entry->second);
    // The key is replaced rather than kept, so an answered connection sorts after every unanswered
    // one, and its time becomes since.
    Key key{answered, since, id};
    entry->second.waiting = key;
    waiting_.insert(key);
    sources_[entry->second.address].waiting.insert(key);
    return true;
}

bool ConnectionTable::serving(Id id) {
    std::lock_guard lock(mutex_);
    auto entry = entries_.find(id);
    if (entry == entries_.end() || entry->second.closing) return false;
    stopWaiting(entry->second);
    return true;
}

void ConnectionTable::remove(Id id, const std::function<void()>& closeDescriptor) {
    std::lock_guard lock(mutex_);
    erase(id);
    if (closeDescriptor) closeDescriptor();
}

bool ConnectionTable::freeDescriptor() {
    std::lock_guard lock(mutex_);
    return closing_ > 0 || closeFirst(waiting_);
}

std::size_t ConnectionTable::size() const {
    std::lock_guard lock(mutex_);
    return open_;
}

std::size_t ConnectionTable::size(const std::string& address) const {
    std::lock_guard lock(mutex_);
    auto source = sources_.find(address);
    return source == sources_.end() ? 0 : source->second.open;
}

bool ConnectionTable::closeFirst(const Waiting& waiting) {
    if (waiting.empty()) return false;
    // The set's first key is the smallest: false sorts before true, then the earliest time, then
    // the lowest id.
    Id id = std::get<Id>(*waiting.begin());
    Entry& entry = entries_.at(id);
    stopWaiting(entry);
    uncount(entry);
    entry.closing = true;
    ++closing_;
    if (entry.close) entry.close();
    return true;
}

void ConnectionTable::stopWaiting(Entry& entry) {
    if (!entry.waiting) return;
    waiting_.erase(*entry.waiting);
    sources_[entry.address].waiting.erase(*entry.waiting);
    entry.waiting.reset();
}

void ConnectionTable::uncount(const Entry& entry) {
    --open_;
    auto source = sources_.find(entry.address);
    if (source != sources_.end() && --source->second.open == 0) sources_.erase(source);
}

void ConnectionTable::erase(Id id) {
    auto entry = entries_.find(id);
    if (entry == entries_.end()) return;
    if (entry->second.closing) {
        --closing_;
    } else {
        stopWaiting(entry->second);
        uncount(entry->second);
    }
    entries_.erase(entry);
}

}  // namespace localcloud
