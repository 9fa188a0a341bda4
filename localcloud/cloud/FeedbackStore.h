#pragma once
// The users' feedback, kept in a store of its own beside the cloud's (feedback.sqlite in the state
// folder), so that the account store's schema stays as the broker plug-in reads it. Called from the
// HTTPS worker threads.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

namespace localcloud {

struct Feedback {
    std::optional<std::int64_t> accountId;
    int type = 0;
    std::string content, email, mobile;
    std::int64_t at = 0;
};

class FeedbackStore {
public:
    explicit FeedbackStore(const std::string& path);
    void add(const Feedback& feedback);
    std::vector<Feedback> all();

private:
    std::mutex mutex_;  // one connection, several worker threads
    SQLite::Database db_;
};

}  // namespace localcloud
