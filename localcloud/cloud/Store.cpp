#include "localcloud/cloud/Store.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "localcloud/common/Hashing.h"
#include "localcloud/common/StoreSchema.h"

namespace localcloud {

namespace {
std::int64_t realNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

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
}  // namespace

Store::Store(const std::string& path)
    : db_(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX, 5000) {
    // WAL lets the broker plug-in read while the cloud writes.
    db_.exec("PRAGMA journal_mode=WAL");
    db_.exec("PRAGMA foreign_keys=ON");
    db_.exec(schema::kCreate);
}

std::int64_t Store::now() {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_, "SELECT value FROM meta WHERE key='clock_offset'");
    std::int64_t offset = q.executeStep() ? std::stoll(q.getColumn(0).getString()) : 0;
    return realNow() + offset;
}

void Store::advanceClock(std::int64_t seconds) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_,
                        "INSERT INTO meta(key, value) VALUES('clock_offset', ?) "
                        "ON CONFLICT(key) DO UPDATE SET value = CAST(CAST(value AS INTEGER) + ? AS TEXT)");
    q.bind(1, std::to_string(seconds));
    q.bind(2, static_cast<std::int64_t>(seconds));
    q.exec();
}

std::optional<Account> Store::accountByMobile(const std::string& mobile) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_, "SELECT * FROM accounts WHERE mobile = ?");
    q.bind(1, mobile);
    if (!q.executeStep()) return std::nullopt;
    return readAccount(q);
}

std::int64_t Store::createAccount(const Account& a) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(
        db_,
        "INSERT INTO accounts(mobile, area_code, email, pw_salt, pw_hash, pw_iterations, user_digit, created) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, a.mobile);
    q.bind(2, a.areaCode);
    q.bind(3, a.email);
    q.bind(4, a.password.salt);
    q.bind(5, a.password.hash);
    q.bind(6, a.password.iterations);
    q.bind(7, a.userDigit);
    q.bind(8, static_cast<std::int64_t>(realNow()));
    q.exec();
    return db_.getLastInsertRowid();
}

void Store::setPassword(std::int64_t accountId, const PasswordHash& p) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_, "UPDATE accounts SET pw_salt = ?, pw_hash = ?, pw_iterations = ? WHERE id = ?");
    q.bind(1, p.salt);
    q.bind(2, p.hash);
    q.bind(3, p.iterations);
    q.bind(4, static_cast<std::int64_t>(accountId));
    q.exec();
}

Token Store::issueToken(std::int64_t accountId, int lifetimeSeconds, int refreshWindowSeconds) {
    Token t;
    t.token = randomHex(16);
    std::transform(t.token.begin(), t.token.end(), t.token.begin(), ::toupper);
    t.accountId = accountId;
    std::int64_t issued = now();
    t.expiresAt = issued + lifetimeSeconds;
    t.refreshUntil = t.expiresAt + refreshWindowSeconds;
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_, "INSERT INTO tokens(token, account_id, expires_at, refresh_until) VALUES(?, ?, ?, ?)");
    q.bind(1, t.token);
    q.bind(2, static_cast<std::int64_t>(accountId));
    q.bind(3, static_cast<std::int64_t>(t.expiresAt));
    q.bind(4, static_cast<std::int64_t>(t.refreshUntil));
    q.exec();
    return t;
}

std::optional<Token> Store::token(const std::string& token) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_, "SELECT * FROM tokens WHERE token = ?");
    q.bind(1, token);
    if (!q.executeStep()) return std::nullopt;
    Token t;
    t.token = q.getColumn("token").getString();
    t.accountId = q.getColumn("account_id").getInt64();
    t.expiresAt = q.getColumn("expires_at").getInt64();
    t.refreshUntil = q.getColumn("refresh_until").getInt64();
    t.superseded = q.getColumn("superseded").getInt() != 0;
    t.revoked = q.getColumn("revoked").getInt() != 0;
    return t;
}

void Store::supersedeToken(const std::string& token) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_, "UPDATE tokens SET superseded = 1 WHERE token = ?");
    q.bind(1, token);
    q.exec();
}

void Store::revokeTokensOf(std::int64_t accountId) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_, "UPDATE tokens SET revoked = 1 WHERE account_id = ?");
    q.bind(1, static_cast<std::int64_t>(accountId));
    q.exec();
}

void Store::saveTicket(const SmsTicket& t) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_,
                        "INSERT INTO sms_tickets(ticket, mobile, area_code, type, code, created, expires_at) VALUES(?, "
                        "?, ?, ?, ?, ?, ?)");
    q.bind(1, t.ticket);
    q.bind(2, t.mobile);
    q.bind(3, t.areaCode);
    q.bind(4, t.type);
    q.bind(5, t.code);
    q.bind(6, static_cast<std::int64_t>(t.created));
    q.bind(7, static_cast<std::int64_t>(t.expiresAt));
    q.exec();
}

std::optional<SmsTicket> Store::ticket(const std::string& ticket) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_, "SELECT * FROM sms_tickets WHERE ticket = ?");
    q.bind(1, ticket);
    if (!q.executeStep()) return std::nullopt;
    return readTicket(q);
}

std::optional<SmsTicket> Store::latestTicketFor(const std::string& mobile) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_, "SELECT * FROM sms_tickets WHERE mobile = ? ORDER BY created DESC, rowid DESC LIMIT 1");
    q.bind(1, mobile);
    if (!q.executeStep()) return std::nullopt;
    return readTicket(q);
}

void Store::countTicketAttempt(const std::string& ticket) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_, "UPDATE sms_tickets SET attempts = attempts + 1 WHERE ticket = ?");
    q.bind(1, ticket);
    q.exec();
}

void Store::useTicket(const std::string& ticket) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_, "UPDATE sms_tickets SET used = 1 WHERE ticket = ?");
    q.bind(1, ticket);
    q.exec();
}

void Store::registerDevice(const std::string& deviceId, const std::string& type, const PasswordHash& key) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(
        db_,
        "INSERT INTO devices(device_id, type, key_salt, key_hash, key_iterations) VALUES(?, ?, ?, ?, ?) "
        "ON CONFLICT(device_id) DO UPDATE SET type = excluded.type, key_salt = excluded.key_salt, "
        "key_hash = excluded.key_hash, key_iterations = excluded.key_iterations");
    q.bind(1, deviceId);
    q.bind(2, type);
    q.bind(3, key.salt);
    q.bind(4, key.hash);
    q.bind(5, key.iterations);
    q.exec();
}

std::optional<Device> Store::readDevice(SQLite::Statement& q) {
    Device d;
    d.deviceId = q.getColumn("device_id").getString();
    d.type = q.getColumn("type").getString();
    d.key.salt = q.getColumn("key_salt").getString();
    d.key.hash = q.getColumn("key_hash").getString();
    d.key.iterations = q.getColumn("key_iterations").getInt();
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

std::optional<Device> Store::device(const std::string& deviceId) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_, "SELECT * FROM devices WHERE device_id = ?");
    q.bind(1, deviceId);
    if (!q.executeStep()) return std::nullopt;
    return readDevice(q);
}

std::vector<Device> Store::devicesOf(std::int64_t accountId) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_, "SELECT * FROM devices WHERE owner = ? ORDER BY bound_at, device_id");
    q.bind(1, static_cast<std::int64_t>(accountId));
    std::vector<Device> out;
    while (q.executeStep()) out.push_back(*readDevice(q));
    return out;
}

void Store::bindDevice(const Device& d, std::int64_t owner) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_,
                        "UPDATE devices SET owner = ?, title = ?, model = ?, product_id = ?, hardware_version = ?, "
                        "bound_at = ? WHERE device_id = ? AND owner IS NULL");
    q.bind(1, static_cast<std::int64_t>(owner));
    q.bind(2, d.title);
    q.bind(3, d.model);
    q.bind(4, d.productId);
    q.bind(5, d.hardwareVersion);
    q.bind(6, static_cast<std::int64_t>(realNow()));
    q.bind(7, d.deviceId);
    q.exec();
}

void Store::modifyDevice(const std::string& deviceId, const std::string& title, const std::optional<std::string>& about,
                         const std::optional<std::string>& tags) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(
        db_, "UPDATE devices SET title = ?, about = COALESCE(?, about), tags = COALESCE(?, tags) WHERE device_id = ?");
    q.bind(1, title);
    if (about)
        q.bind(2, *about);
    else
        q.bind(2);
    if (tags)
        q.bind(3, *tags);
    else
        q.bind(3);
    q.bind(4, deviceId);
    q.exec();
}

void Store::unbindDevice(const std::string& deviceId) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(
        db_, "UPDATE devices SET owner = NULL, title = '', about = '', tags = '', bound_at = 0 WHERE device_id = ?");
    q.bind(1, deviceId);
    q.exec();
}

void Store::setDeviceStatus(const std::string& deviceId, const std::string& s00) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_, "UPDATE devices SET s00 = ?, online = 1 WHERE device_id = ?");
    q.bind(1, s00);
    q.bind(2, deviceId);
    q.exec();
}

void Store::setDeviceOnline(const std::string& deviceId, bool online) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_, "UPDATE devices SET online = ? WHERE device_id = ?");
    q.bind(1, online ? 1 : 0);
    q.bind(2, deviceId);
    q.exec();
}

void Store::setServiceCredential(const std::string& name, const PasswordHash& h) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(
        db_,
        "INSERT INTO services(name, salt, hash, iterations) VALUES(?, ?, ?, ?) "
        "ON CONFLICT(name) DO UPDATE SET salt = excluded.salt, hash = excluded.hash, iterations = excluded.iterations");
    q.bind(1, name);
    q.bind(2, h.salt);
    q.bind(3, h.hash);
    q.bind(4, h.iterations);
    q.exec();
}

void Store::appendAppLog(std::optional<std::int64_t> accountId, const std::string& line) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(db_, "INSERT INTO app_log(account_id, line, at) VALUES(?, ?, ?)");
    if (accountId)
        q.bind(1, static_cast<std::int64_t>(*accountId));
    else
        q.bind(1);
    q.bind(2, line);
    q.bind(3, static_cast<std::int64_t>(realNow()));
    q.exec();
}

}  // namespace localcloud
