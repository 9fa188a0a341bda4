#include "localcloud/cloud/StoreConnection.h"

namespace localcloud {

StoreConnection::StoreConnection(const std::string& path)
    // Each connection serves one thread at a time, so SQLite's own per-connection lock is not needed.
    : db_(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX, 5000) {
    db_.exec("PRAGMA foreign_keys=ON");
}

StoreConnection::Lease StoreConnection::statement(std::string_view sql) {
    auto& kept = statements_[sql];
    if (!kept) kept = std::make_unique<SQLite::Statement>(db_, std::string(sql));
    return Lease(*kept);
}

}  // namespace localcloud
