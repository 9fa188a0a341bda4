/*
 * Holds the cloud's accounts, tokens, SMS tickets, devices, service credentials and app log in one
 * SQLite file, through StoreConnection. Every write goes through write(), which serializes it on
 * one writer connection. Reads go through read(), which borrows a connection from a pool that
 * grows on demand, so reads run alongside writes and alongside each other. Tokens are also kept in
 * a memory cache; a write counter stops a slow read from caching a row that changed under it. The
 * clock is real time plus an offset kept in the meta table. The constructor sets up the file and
 * loads that offset before any other call.
 */
#include "localcloud/cloud/Store.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "localcloud/common/Hashing.h"
#include "localcloud/common/StoreSchema.h"

namespace localcloud {

namespace {
// The default clock in whole seconds since the epoch, used when the constructor is given an empty
// Clock.
std::int64_t systemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Columns are read by name, so the SELECT * queries do not depend on column order.
Account readAccount(SQLite::Statement& q) {
    Account a;
    a.id = q.getColumn("id").getInt64();
    a.mobile = q.getColumn("mobile").getString();
    a.areaCode = q.getColumn("area_code").getString();
    a.email = q.getColumn("email").getString();
    a.password.salt = q.getColumn("pw_salt").getString();
    a.password.hash = q.getColumn("pw_hash").getString();
    a.password.iterations = q.getColumn("pw_iterations").getInt();
    a.userDigit = q.getColumn("user_digit").getString();
    return a;
}

SmsTicket readTicket(SQLite::Statement& q) {
    SmsTicket t;
    t.ticket = q.getColumn("ticket").getString();
    t.mobile = q.getColumn("mobile").getString();
    t.areaCode = q.getColumn("area_code").getString();
    t.type = q.getColumn("type").getInt();
    t.code = q.getColumn("code").getString();
    t.created = q.getColumn("created").getInt64();
    t.expiresAt = q.getColumn("expires_at").getInt64();
    t.attempts = q.getColumn("attempts").getInt();
    t.used = q.getColumn("used").getInt() != 0;
    return t;
}

Token readToken(SQLite::Statement& q) {
    Token t;
    t.token = q.getColumn("token").getString();
    t.accountId = q.getColumn("account_id").getInt64();
    t.expiresAt = q.getColumn("expires_at").getInt64();
    t.refreshUntil = q.getColumn("refresh_until").getInt64();
    t.superseded = q.getColumn("superseded").getInt() != 0;
    t.revoked = q.getColumn("revoked").getInt() != 0;
    return t;
}

Device readDevice(SQLite::Statement& q) {
    Device d;
    d.deviceId = q.getColumn("device_id").getString();
    d.type = q.getColumn("type").getString();
    d.key.salt = q.getColumn("key_salt").getString();
    d.key.hash = q.getColumn("key_hash").getString();
    d.key.iterations = q.getColumn("key_iterations").getInt();
    // A NULL owner marks an unbound device, and owner is then left unset.
    if (!q.getColumn("owner").isNull()) d.owner = q.getColumn("owner").getInt64();
    d.title = q.getColumn("title").getString();
    d.about = q.getColumn("about").getString();
    d.tags = q.getColumn("tags").getString();
    d.model = q.getColumn("model").getString();
    d.productId = q.getColumn("product_id").getString();
    d.hardwareVersion = q.getColumn("hardware_version").getString();
    d.s00 = q.getColumn("s00").getString();
    d.online = q.getColumn("online").getInt() != 0;
    return d;
}

// An unset value binds NULL, which COALESCE in modifyDevice turns into "keep the current value".
void bindOptional(SQLite::Statement& q, int index, const std::optional<std::string>& text) {
    if (text) {
        q.bind(index, *text);
    } else {
        q.bind(index);
    }
}

// The offset is stored as text and cast here. With no row, the offset keeps whatever value it
// already has.
constexpr const char* kClockOffset = "SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'clock_offset'";
}  // namespace

Store::Store(const std::string& path, Clock realClock)
    : path_(path), realClock_(realClock ? std::move(realClock) : Clock(systemNow)), writer_(path) {
    // WAL lets readers, the broker plug-in's among them, read while the cloud writes.
    writer_.database().exec("PRAGMA journal_mode=WAL");
    // Schema creation runs on every start. Loading the stored offset afterwards means an advance
    // made before a restart still applies.
    writer_.database().exec(schema::kCreate);
    auto q = writer_.statement(kClockOffset);
    if (q->executeStep()) clockOffset_ = q->getColumn(0).getInt64();
}

Store::~Store() = default;

template <class Use>
auto Store::read(Use&& use) {
    ++readsBegun_;
    std::unique_ptr<StoreConnection> connection;
    {
        // The lock covers only taking a connection. The query itself runs unlocked, so reads
        // proceed in parallel.
        std::lock_guard lock(readersMutex_);
        if (!idleReaders_.empty()) {
            connection = std::move(idleReaders_.back());
            idleReaders_.pop_back();
        }
    }
    // When every pooled connection is busy, a new one is opened. Connections are handed back to
    // the pool rather than closed, so the pool ends up as large as the most reads ever run at
    // once.
    if (!connection) connection = std::make_unique<StoreConnection>(path_);
    // Lent back also when `use` throws: the connection itself is sound.
    struct GiveBack {
        Store& store;
        std::unique_ptr<StoreConnection>& connection;
        ~GiveBack() {
            std::lock_guard lock(store.readersMutex_);
            store.idleReaders_.push_back(std::move(connection));
        }
    } giveBack{*this, connection};
    return use(*connection);
}

template <class Use>
auto Store::write(Use&& use) {
    // The whole use runs under the lock. Token changes made inside it therefore take writerMutex_
    // first and tokensMutex_ second.
    std::lock_guard lock(writerMutex_);
    return use(writer_);
}

std::int64_t Store::realNow() const { return realClock_(); }

// For example, a real time of 1000 with an offset of 3600 gives 4600. Tokens use this shifted
// time, while account creation, device binding and log lines use realNow().
std::int64_t Store::now() { return realNow() + clockOffset_.load(); }

void Store::advanceClock(std::int64_t seconds) {
    write([&](StoreConnection& c) {
        // The first advance inserts the seconds as text; later advances add to the stored value,
        // so an offset of "60" advanced by 30 becomes "90". The offset is read back under the same
        // writer lock, so two advances cannot overwrite each other's cached value.
        auto q = c.statement(
            "INSERT INTO meta(key, value) VALUES('clock_offset', ?) "
            "ON CONFLICT(key) DO UPDATE SET value = CAST(CAST(value AS INTEGER) + ? AS TEXT)");
        q->bind(1, std::to_string(seconds));
        q->bind(2, static_cast<std::int64_t>(seconds));
        q->exec();
        auto offset = c.statement(kClockOffset);
        if (offset->executeStep()) clockOffset_ = offset->getColumn(0).getInt64();
    });
}

std::optional<Account> Store::accountByMobile(const std::string& mobile) {
    return read([&](StoreConnection& c) -> std::optional<Account> {
        auto q = c.statement("SELECT * FROM accounts WHERE mobile = ?");
        q->bind(1, mobile);
        if (!q->executeStep()) return std::nullopt;
        return readAccount(*q);
    });
}

std::int64_t Store::createAccount(const Account& a) {
    return write([&](StoreConnection& c) {
        auto q = c.statement(
            "INSERT INTO accounts(mobile, area_code, email, pw_salt, pw_hash, pw_iterations, user_digit, created) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
        q->bind(1, a.mobile);
        q->bind(2, a.areaCode);
        q->bind(3, a.email);
        q->bind(4, a.password.salt);
        q->bind(5, a.password.hash);
        q->bind(6, a.password.iterations);
        q->bind(7, a.userDigit);
        q->bind(8, realNow());
        q->exec();
        // The writer lock is still held, so the last insert rowid belongs to this insert.
        return c.database().getLastInsertRowid();
    });
}

void Store::setPassword(std::int64_t accountId, const PasswordHash& p) {
    write([&](StoreConnection& c) {
        auto q = c.statement("UPDATE accounts SET pw_salt = ?, pw_hash = ?, pw_iterations = ? WHERE id = ?");
        q->bind(1, p.salt);
        q->bind(2, p.hash);
        q->bind(3, p.iterations);
        q->bind(4, static_cast<std::int64_t>(accountId));
        q->exec();
    });
}

Token Store::issueToken(std::int64_t accountId, int lifetimeSeconds, int refreshWindowSeconds) {
    Token t;
    t.token = randomHex(16);
    std::transform(t.token.begin(), t.token.end(), t.token.begin(), ::toupper);
    t.accountId = accountId;
    std::int64_t issued = now();
    // For example, issued 1000 with a lifetime of 3600 and a window of 86400 gives expiresAt 4600
    // and refreshUntil 91000.
    t.expiresAt = issued + lifetimeSeconds;
    t.refreshUntil = t.expiresAt + refreshWindowSeconds;
    write([&](StoreConnection& c) {
        auto q = c.statement("INSERT INTO tokens(token, account_id, expires_at, refresh_until) VALUES(?, ?, ?, ?)");
        q->bind(1, t.token);
        q->bind(2, static_cast<std::int64_t>(accountId));
        q->bind(3, static_cast<std::int64_t>(t.expiresAt));
        q->bind(4, static_cast<std::int64_t>(t.refreshUntil));
        q->exec();
        // The token is cached only after the row is inserted, and still under the writer lock.
        changeKeptTokens([&] { tokens_[t.token] = t; });
    });
    return t;
}

template <class Change>
void Store::changeKeptTokens(Change&& change) {
    std::unique_lock lock(tokensMutex_);
    change();
    // The counter rises on every change, even one that touches no cached entry, so any read
    // running at the same time is never cached.
    ++tokenWrites_;
}

// A cache hit returns a copy under the shared lock. On a miss, the counter is noted and the
// database is read outside the lock. If a change happens meanwhile (counter 5 becomes 6), the row
// is still returned but not cached. Unknown tokens are never cached, so each lookup of one reaches
// the database.
std::optional<Token> Store::token(const std::string& token) {
    std::uint64_t writesBefore = 0;
    {
        std::shared_lock lock(tokensMutex_);
        if (auto it = tokens_.find(token); it != tokens_.end()) return it->second;
        writesBefore = tokenWrites_;
    }
    auto stored = read([&](StoreConnection& c) -> std::optional<Token> {
        auto q = c.statement("SELECT * FROM tokens WHERE token = ?");
        q->bind(1, token);
        if (!q->executeStep()) return std::nullopt;
        return readToken(*q);
    });
    if (stored) {
        // A token changed since the read began may have been read as it was before: not kept.
        std::unique_lock lock(tokensMutex_);
        // emplace leaves an entry alone if another thread cached the same token first.
        if (tokenWrites_ == writesBefore) tokens_.emplace(token, *stored);
    }
    return stored;
}

// The row is changed before the cache. A token that is not cached will be read from the updated
// row by its next lookup.
void Store::supersedeToken(const std::string& token) {
    write([&](StoreConnection& c) {
        auto q = c.statement("UPDATE tokens SET superseded = 1 WHERE token = ?");
        q->bind(1, token);
        q->exec();
        changeKeptTokens([&] {
            if (auto it = tokens_.find(token); it != tokens_.end()) it->second.superseded = true;
        });
    });
}

// Revokes every token of the account, both in the database and in each cached copy.
void Store::revokeTokensOf(std::int64_t accountId) {
    write([&](StoreConnection& c) {
        auto q = c.statement("UPDATE tokens SET revoked = 1 WHERE account_id = ?");
        q->bind(1, static_cast<std::int64_t>(accountId));
        q->exec();
        changeKeptTokens([&] {
            for (auto& [text, kept] : tokens_) {
                if (kept.accountId == accountId) kept.revoked = true;
            }
        });
    });
}

void Store::saveTicket(const SmsTicket& t) {
    write([&](StoreConnection& c) {
        auto q = c.statement(
            "INSERT INTO sms_tickets(ticket, mobile, area_code, type, code, created, expires_at) "
            "VALUES(?, ?, ?, ?, ?, ?, ?)");
        q->bind(1, t.ticket);
        q->bind(2, t.mobile);
        q->bind(3, t.areaCode);
        q->bind(4, t.type);
        q->bind(5, t.code);
        q->bind(6, static_cast<std::int64_t>(t.created));
        q->bind(7, static_cast<std::int64_t>(t.expiresAt));
        q->exec();
    });
}

std::optional<SmsTicket> Store::ticket(const std::string& ticket) {
    return read([&](StoreConnection& c) -> std::optional<SmsTicket> {
        auto q = c.statement("SELECT * FROM sms_tickets WHERE ticket = ?");
        q->bind(1, ticket);
        if (!q->executeStep()) return std::nullopt;
        return readTicket(*q);
    });
}

std::optional<SmsTicket> Store::latestTicketFor(const std::string& mobile) {
    return read([&](StoreConnection& c) -> std::optional<SmsTicket> {
        // rowid breaks ties between tickets created in the same second, so the later insert wins.
        auto q = c.statement("SELECT * FROM sms_tickets WHERE mobile = ? ORDER BY created DESC, rowid DESC LIMIT 1");
        q->bind(1, mobile);
        if (!q->executeStep()) return std::nullopt;
        return readTicket(*q);
    });
}

// An unknown ticket simply updates no row, and nothing is reported back.
void Store::countTicketAttempt(const std::string& ticket) {
    write([&](StoreConnection& c) {
        auto q = c.statement("UPDATE sms_tickets SET attempts = attempts + 1 WHERE ticket = ?");
        q->bind(1, ticket);
        q->exec();
    });
}

void Store::useTicket(const std::string& ticket) {
    write([&](StoreConnection& c) {
        auto q = c.statement("UPDATE sms_tickets SET used = 1 WHERE ticket = ?");
        q->bind(1, ticket);
        q->exec();
    });
}

// Registering again replaces the type and key but keeps the owner, title, status and other fields.
void Store::registerDevice(const std::string& deviceId, const std::string& type, const PasswordHash& key) {
    write([&](StoreConnection& c) {
        auto q = c.statement(
            "INSERT INTO devices(device_id, type, key_salt, key_hash, key_iterations) VALUES(?, ?, ?, ?, ?) "
            "ON CONFLICT(device_id) DO UPDATE SET type = excluded.type, key_salt = excluded.key_salt, "
            "key_hash = excluded.key_hash, key_iterations = excluded.key_iterations");
        q->bind(1, deviceId);
        q->bind(2, type);
        q->bind(3, key.salt);
        q->bind(4, key.hash);
        q->bind(5, key.iterations);
        q->exec();
    });
}

std::optional<Device> Store::device(const std::string& deviceId) {
    return read([&](StoreConnection& c) -> std::optional<Device> {
        auto q = c.statement("SELECT * FROM devices WHERE device_id = ?");
        q->bind(1, deviceId);
        if (!q->executeStep()) return std::nullopt;
        return readDevice(*q);
    });
}

std::vector<Device> Store::devicesOf(std::int64_t accountId) {
    return read([&](StoreConnection& c) {
        // Ordered by binding time, then by id, so the list comes back in a stable order.
        auto q = c.statement("SELECT * FROM devices WHERE owner = ? ORDER BY bound_at, device_id");
        q->bind(1, static_cast<std::int64_t>(accountId));
        std::vector<Device> out;
        while (q->executeStep()) out.push_back(readDevice(*q));
        return out;
    });
}

// Only an unowned device is bound. For an owned or unknown device, nothing changes and nothing is
// reported, so callers must check beforehand.
void Store::bindDevice(const Device& d, std::int64_t owner) {
    write([&](StoreConnection& c) {
        auto q = c.statement(
            "UPDATE devices SET owner = ?, title = ?, model = ?, product_id = ?, hardware_version = ?, "
            "bound_at = ? WHERE device_id = ? AND owner IS NULL");
        q->bind(1, static_cast<std::int64_t>(owner));
        q->bind(2, d.title);
        q->bind(3, d.model);
        q->bind(4, d.productId);
        q->bind(5, d.hardwareVersion);
        q->bind(6, realNow());
        q->bind(7, d.deviceId);
        q->exec();
    });
}

void Store::modifyDevice(const std::string& deviceId, const std::string& title, const std::optional<std::string>& about,
                         const std::optional<std::string>& tags) {
    write([&](StoreConnection& c) {
        // The title is always replaced. About and tags are replaced only when given.
        auto q = c.statement(
            "UPDATE devices SET title = ?, about = COALESCE(?, about), tags = COALESCE(?, tags) WHERE device_id = ?");
        q->bind(1, title);
        bindOptional(*q, 2, about);
        bindOptional(*q, 3, tags);
        q->bind(4, deviceId);
        q->exec();
    });
}

void Store::unbindDevice(const std::string& deviceId) {
    write([&](StoreConnection& c) {
        // Clears the owner and the user-set fields. Type, key, model, status and online state
        // stay.
        auto q = c.statement(
            "UPDATE devices SET owner = NULL, title = '', about = '', tags = '', bound_at = 0 WHERE device_id = ?");
        q->bind(1, deviceId);
        q->exec();
    });
}

void Store::setDeviceStatus(const std::string& deviceId, const std::string& s00) {
    write([&](StoreConnection& c) {
        auto q = c.statement("UPDATE devices SET s00 = ? WHERE device_id = ?");
        q->bind(1, s00);
        q->bind(2, deviceId);
        q->exec();
    });
}

void Store::setDeviceOnline(const std::string& deviceId, bool online) {
    write([&](StoreConnection& c) {
        auto q = c.statement("UPDATE devices SET online = ? WHERE device_id = ?");
        q->bind(1, online ? 1 : 0);
        q->bind(2, deviceId);
        q->exec();
    });
}

void Store::setAllDevicesOffline() {
    // Only rows that are currently online are updated.
    write([](StoreConnection& c) { c.database().exec("UPDATE devices SET online = 0 WHERE online <> 0"); });
}

void Store::setServiceCredential(const std::string& name, const PasswordHash& h) {
    write([&](StoreConnection& c) {
        auto q = c.statement(
            "INSERT INTO services(name, salt, hash, iterations) VALUES(?, ?, ?, ?) "
            "ON CONFLICT(name) DO UPDATE SET salt = excluded.salt, hash = excluded.hash, "
            "iterations = excluded.iterations");
        q->bind(1, name);
        q->bind(2, h.salt);
        q->bind(3, h.hash);
        q->bind(4, h.iterations);
        q->exec();
    });
}

void Store::appendAppLog(std::optional<std::int64_t> accountId, const std::string& line) {
    write([&](StoreConnection& c) {
        auto q = c.statement("INSERT INTO app_log(account_id, line, at) VALUES(?, ?, ?)");
        // A request without an account is logged with a NULL account.
        if (accountId) {
            q->bind(1, static_cast<std::int64_t>(*accountId));
        } else {
            q->bind(1);
        }
        q->bind(2, line);
        // Log lines carry real time, unaffected by advanceClock.
        q->bind(3, realNow());
        q->exec();
    });
}

}  // namespace localcloud
