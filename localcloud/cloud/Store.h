#pragma once
// The cloud's SQLite store: accounts, SMS tickets, tokens, devices and the service credential.
// Called from the HTTPS worker threads and from the broker client's thread.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "localcloud/common/PasswordHash.h"

namespace localcloud {

struct Account {
    std::int64_t id = 0;
    std::string mobile;
    std::string areaCode;
    std::string email;
    PasswordHash password;  // over the MD5 text the client sends
    std::string userDigit;
};

struct Token {
    std::string token;
    std::int64_t accountId = 0;
    std::int64_t expiresAt = 0;
    std::int64_t refreshUntil = 0;
    bool superseded = false;
    bool revoked = false;
};

struct SmsTicket {
    std::string ticket;
    std::string mobile;
    std::string areaCode;
    int type = 0;
    std::string code;
    std::int64_t created = 0;
    std::int64_t expiresAt = 0;
    int attempts = 0;
    bool used = false;
};

struct Device {
    std::string deviceId;
    std::string type;
    PasswordHash key;
    std::optional<std::int64_t> owner;
    std::string title, about, tags, model, productId, hardwareVersion;
    std::string s00;
    bool online = false;
};

class Store {
public:
    explicit Store(const std::string& path);

    // The cloud's clock: real time plus an offset kept in the store, so that tests can move it.
    std::int64_t now();
    void advanceClock(std::int64_t seconds);

    std::optional<Account> accountByMobile(const std::string& mobile);
    std::int64_t createAccount(const Account& account);
    void setPassword(std::int64_t accountId, const PasswordHash& password);

    Token issueToken(std::int64_t accountId, int lifetimeSeconds, int refreshWindowSeconds);
    std::optional<Token> token(const std::string& token);
    void supersedeToken(const std::string& token);
    void revokeTokensOf(std::int64_t accountId);

    void saveTicket(const SmsTicket& ticket);
    std::optional<SmsTicket> ticket(const std::string& ticket);
    std::optional<SmsTicket> latestTicketFor(const std::string& mobile);
    void countTicketAttempt(const std::string& ticket);
    void useTicket(const std::string& ticket);

    // Registers (or re-keys) a device as the maker would; ownership and status stay.
    void registerDevice(const std::string& deviceId, const std::string& type, const PasswordHash& key);
    std::optional<Device> device(const std::string& deviceId);
    std::vector<Device> devicesOf(std::int64_t accountId);
    void bindDevice(const Device& device, std::int64_t owner);
    void modifyDevice(const std::string& deviceId, const std::string& title, const std::optional<std::string>& about,
                      const std::optional<std::string>& tags);
    void unbindDevice(const std::string& deviceId);
    void setDeviceStatus(const std::string& deviceId, const std::string& s00);
    void setDeviceOnline(const std::string& deviceId, bool online);

    void setServiceCredential(const std::string& name, const PasswordHash& hash);
    void appendAppLog(std::optional<std::int64_t> accountId, const std::string& line);

private:
    std::optional<Device> readDevice(SQLite::Statement& query);

    // One connection shared by the HTTPS workers and the broker client thread: every use holds it.
    std::mutex mutex_;
    SQLite::Database db_;
};

}  // namespace localcloud
