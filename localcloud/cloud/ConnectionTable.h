#pragma once
// The open connections of the HTTPS listener, counted against a ceiling for all of them and one for
// each source address. A connection that waits for its client (silent since it came, idle between
// requests, half-sent, not taking its answer) may be closed to make room: when a new connection
// would pass a ceiling, the one within it that has kept the server waiting longest is closed first,
// among those that have not yet had a request answered before any that has (a client that holds
// connections open without asking anything goes before one idle between its requests). A
// connection a worker is serving is never closed so; when only such are in the way, the new
// connection is refused instead.
//
// Threads: every call from any thread, under the table's one lock. A connection's `close` action
// runs under it too, so it must only shut the connection's socket down (whose owner then closes
// it); a connection's socket is closed as it leaves the table, under the lock, so the action never
// meets a descriptor that belongs to something else. One closed to make room is no longer counted,
// but the table knows it until it has gone, so that a want of descriptors closes one connection at
// a time.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace localcloud {

class ConnectionTable {
public:
    using Id = std::uint64_t;
    using Clock = std::chrono::steady_clock;

    struct Limits {
        std::size_t total = 1;
        std::size_t perAddress = 1;
    };

    explicit ConnectionTable(Limits limits);
    ConnectionTable(const ConnectionTable&) = delete;
    ConnectionTable& operator=(const ConnectionTable&) = delete;

    // A new connection from `address`, waiting for its client since `since`. Nothing when it is
    // refused.
    std::optional<Id> admit(const std::string& address, Clock::time_point since, std::function<void()> close);
    // The connection waits for its client, with something unfinished since `since` (or idle since
    // then), `answered` once it has had a request answered; or a worker serves it. Both are false
    // when it was closed to make room.
    bool waiting(Id id, Clock::time_point since, bool answered);
    bool serving(Id id);
    // The connection goes; `closeDescriptor` (if any) closes its socket as it leaves, under the
    // table's lock, so that no close action meets the descriptor afterwards and a want of
    // descriptors sees it free as soon as it no longer counts it.
    void remove(Id id, const std::function<void()>& closeDescriptor = {});
    // A descriptor is needed: one closed to make room and not gone yet frees one soon; else the
    // connection that has kept the server waiting longest, from wherever it comes, is closed. False
    // when neither (every one is being served).
    bool freeDescriptor();

    Limits limits() const { return limits_; }
    std::size_t size() const;
    std::size_t size(const std::string& address) const;

private:
    // Those not answered yet first, then the longest waiting.
    using Key = std::tuple<bool, Clock::time_point, Id>;
    using Waiting = std::set<Key>;
    struct Entry {
        std::string address;
        std::optional<Key> waiting;  // none while a worker serves it
        std::function<void()> close;
        bool closing = false;  // closed to make room, not counted; its owner has yet to remove it
    };
    struct Source {
        std::size_t open = 0;
        Waiting waiting;
    };

    bool closeFirst(const Waiting& waiting);
    void stopWaiting(Entry& entry);
    void uncount(const Entry& entry);
    void erase(Id id);

    const Limits limits_;
    mutable std::mutex mutex_;  // guards everything below
    Id next_ = 1;
    std::unordered_map<Id, Entry> entries_;
    std::size_t open_ = 0;     // entries not closing
    std::size_t closing_ = 0;  // entries closing
    Waiting waiting_;
    std::unordered_map<std::string, Source> sources_;
};

}  // namespace localcloud
