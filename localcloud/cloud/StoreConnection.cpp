#include "localcloud/cloud/StoreConnection.h"

#include <sqlite3.h>

namespace localcloud {

namespace {
// SQLite counts every allocation under one process-wide lock; with many readers at once that
// lock, not the reads, set the pace. It must be switched off before SQLite starts.
int openFlags() {
    static const int flags = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    }();
    return flags;
}
}  // namespace

StoreConnection::StoreConnection(const std::string& path)
    // Each connection serves one thread at a time, so SQLite's own per-connection lock is not needed.
    : db_(path, openFlags(), 5000) {
    db_.exec("PRAGMA foreign_keys=ON");
}

StoreConnection::Lease StoreConnection::statement(std::string_view sql) {
    auto& kept = statements_[sql];
    if (!kept) kept = std::make_unique<SQLite::Statement>(db_, std::string(sql));
    return Lease(*kept);
}

}  // namespace localcloud
