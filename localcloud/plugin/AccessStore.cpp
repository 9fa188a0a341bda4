/*
 * Answers the broker plug-in's questions from the cloud's SQLite store, opened read-only on first
 * use. Each lookup prepares a Query, binds the name or token and, where validity is timed, the
 * store's notion of now, then reads one row or loops over all rows. When the store cannot be
 * opened, every lookup answers nullopt or an empty list.
 */
#include "localcloud/plugin/AccessStore.h"

#include <sqlite3.h>

#include <chrono>
#include <functional>

#include "localcloud/common/DevicePath.h"
#include "localcloud/common/Hashing.h"
#include "localcloud/common/PasswordHash.h"
#include "localcloud/common/StoreSchema.h"

namespace localcloud {

namespace {
// One prepared query, finalised when it goes out of scope.
class Query {
public:
    Query(sqlite3* db, const char* sql) {
        // With no database the statement stays null, so bind does nothing and step answers false,
        // and every lookup then finds no row.
        if (db != nullptr) sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Query() { sqlite3_finalize(stmt_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(int i, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, since the bound string may be gone before
        // the step.
        if (stmt_) sqlite3_bind_text(stmt_, i, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Query& bind(int i, std::int64_t value) {
        if (stmt_) sqlite3_bind_int64(stmt_, i, value);
        return *this;
    }
    bool step() { return stmt_ != nullptr && sqlite3_step(stmt_) == SQLITE_ROW; }
    std::string text(int column) {
        const unsigned char* value = sqlite3_column_text(stmt_, column);
        return value ? reinterpret_cast<const char*>(value) : "";
    }
    std::int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }
    bool isNull(int column) { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    PasswordHash hash(int first) {
        // Reads three consecutive columns in the order salt, hash, iterations; each SELECT handed
        // to it lists them that way.
        return PasswordHash{text(first), text(first + 1), static_cast<int>(integer(first + 2))};
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};
}  // namespace

AccessStore::AccessStore(std::string path) : path_(std::move(path)) {}

AccessStore::~AccessStore() {
    if (db_ != nullptr) sqlite3_close(db_);
}

sqlite3* AccessStore::db() {
    // Opened on first use: the broker may start before the cloud has made the store.
    if (db_ == nullptr) {
        sqlite3* handle = nullptr;
        // On failure the handle is closed and db_ stays null, so the next call tries to open the
        // store again.
        if (sqlite3_open_v2(path_.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(handle);
            return nullptr;
        }
        // Waits up to 2000 ms instead of failing at once while the cloud, the only writer, holds a
        // lock.
        sqlite3_busy_timeout(handle, 2000);
        db_ = handle;
    }
    return db_;
}

std::int64_t AccessStore::now() {
    std::int64_t real =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    Query q(db(), "SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'clock_offset'");
    // With no offset row, or no store, the offset is 0; for example, a real 1000 s and an offset
    // of 3600 give 4600.
    return real + (q.step() ? q.integer(0) : 0);
}

bool Credential::accepts(const std::string& secret) const {
    return hash.verify(kind == ClientKind::Phone ? md5Hex(secret) : secret);
}

std::string Credential::fingerprint() const {
    // Three parts joined by colons; salt s, hash h and 1000 rounds give "s:h:1000".
    return hash.salt + ':' + hash.hash + ':' + std::to_string(hash.iterations);
}

std::optional<Credential> AccessStore::credentialOf(const std::string& username) {
    const ClientKind kind = kindOf(username);
    std::optional<Query> q;
    switch (kind) {
    case ClientKind::Service: q.emplace(db(), "SELECT salt, hash, iterations FROM services WHERE name = ?"); break;
    case ClientKind::Device:
        q.emplace(db(), "SELECT key_salt, key_hash, key_iterations FROM devices WHERE device_id = ?");
        break;
    case ClientKind::Phone:
        // A phone's user name is the token itself, and it counts only while unrevoked and before
        // expires_at.
        q.emplace(db(),
                  "SELECT a.pw_salt, a.pw_hash, a.pw_iterations FROM tokens t JOIN accounts a ON a.id = t.account_id "
                  "WHERE t.token = ? AND t.revoked = 0 AND t.expires_at > ?");
        q->bind(2, now());
        break;
    }
    // Bound after the switch because parameter 1 is the user name in all three queries.
    q->bind(1, username);
    if (!q->step()) return std::nullopt;
    return Credential{kind, q->hash(0)};
}

ClientKind AccessStore::kindOf(const std::string& username) {
    if (username == schema::kServiceName) return ClientKind::Service;
    if (isDeviceId(username)) return ClientKind::Device;
    // Any name that is neither the service's nor shaped like a device id is taken for a phone
    // token, known or not.
    return ClientKind::Phone;
}

std::optional<std::int64_t> AccessStore::sessionAccountOf(const std::string& token) {
    // Uses refresh_until, not expires_at, so a session outlives its access token's expiry.
    Query q(db(), "SELECT account_id FROM tokens WHERE token = ? AND revoked = 0 AND refresh_until > ?");
    q.bind(1, token).bind(2, now());
    if (!q.step()) return std::nullopt;
    return q.integer(0);
}

std::optional<std::int64_t> AccessStore::ownerOf(const std::string& deviceId) {
    Query q(db(), "SELECT owner FROM devices WHERE device_id = ?");
    q.bind(1, deviceId);
    // A device with no owner yet (NULL) has nobody to deliver to.
    if (!q.step() || q.isNull(0)) return std::nullopt;
    return q.integer(0);
}

std::vector<std::string> AccessStore::sessionTokensOf(std::int64_t accountId) {
    Query q(db(), "SELECT token FROM tokens WHERE account_id = ? AND revoked = 0 AND refresh_until > ?");
    q.bind(1, accountId).bind(2, now());
    std::vector<std::string> tokens;
    while (q.step()) tokens.push_back(q.text(0));
    return tokens;
}

}  // namespace localcloud
