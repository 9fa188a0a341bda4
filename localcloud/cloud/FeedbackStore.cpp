/*
 * Appends feedback rows to a SQLite table and reads them all back; each call holds the mutex over
 * the one shared connection.
 */
#include "localcloud/cloud/FeedbackStore.h"

#include <SQLiteCpp/Statement.h>

namespace localcloud {

FeedbackStore::FeedbackStore(const std::string& path) : db_(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
    // account_id is the only nullable column, for feedback sent without an account.
    db_.exec(R"SQL(
CREATE TABLE IF NOT EXISTS feedback (
  id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INTEGER, type INTEGER NOT NULL, content TEXT NOT NULL,
  email TEXT NOT NULL DEFAULT '', mobile TEXT NOT NULL DEFAULT '', at INTEGER NOT NULL);
)SQL");
}

void FeedbackStore::add(const Feedback& feedback) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_, "INSERT INTO feedback(account_id, type, content, email, mobile, at) VALUES(?,?,?,?,?,?)");
    // Without an account, SQL NULL is bound, which all() turns back into an empty accountId.
    if (feedback.accountId) {
        q.bind(1, *feedback.accountId);
    } else {
        q.bind(1);
    }
    q.bind(2, feedback.type);
    q.bind(3, feedback.content);
    q.bind(4, feedback.email);
    q.bind(5, feedback.mobile);
    q.bind(6, feedback.at);
    q.exec();
}

std::vector<Feedback> FeedbackStore::all() {
    std::lock_guard lock(mutex_);
    // Rows come back in insertion order, by the autoincrement id.
    SQLite::Statement q(db_, "SELECT account_id, type, content, email, mobile, at FROM feedback ORDER BY id");
    std::vector<Feedback> out;
    while (q.executeStep()) {
        Feedback f;
        if (!q.getColumn(0).isNull()) f.accountId = q.getColumn(0).getInt64();
        f.type = q.getColumn(1).getInt();
        f.content = q.getColumn(2).getString();
        f.email = q.getColumn(3).getString();
        f.mobile = q.getColumn(4).getString();
        f.at = q.getColumn(5).getInt64();
        out.push_back(std::move(f));
    }
    return out;
}

}  // namespace localcloud
