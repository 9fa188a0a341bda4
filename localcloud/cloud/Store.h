#pragma once
// The cloud's SQLite store: accounts, SMS tickets, tokens, devices and the service credential.
// Called from the HTTPS worker threads and from the broker client's thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "localcloud/cloud/StoreConnection.h"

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
    using Clock = std::function<std::int64_t()>;  // whole seconds since the epoch

    // `realClock` stands in for the system's clock (tests).
    explicit Store(const std::string& path, Clock realClock = {});
    ~Store();

    // The cloud's clock: real time plus an offset kept in the store, so that tests can move it.
    std::int64_t now();
    void advanceClock(std::int64_t seconds);

    std::optional<Account> accountByMobile(const std::string& mobile);
    std::int64_t createAccount(const Account& account);
    void setPassword(std::int64_t accountId, const PasswordHash& password);

    Token issueToken(std::int64_t accountId, int lifetimeSeconds, int refreshWindowSeconds);
    // From memory once known: tokens change only through this store, which changes both.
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
    void setAllDevicesOffline();

    void setServiceCredential(const std::string& name, const PasswordHash& hash);
    void appendAppLog(std::optional<std::int64_t> accountId, const std::string& line);

    // Read transactions begun so far (what a request costs the store).
    std::uint64_t readsBegun() const { return readsBegun_; }

private:
    // Runs `use` on a connection of its own. Reads run side by side on as many connections as
    // there are readers at once (the store is in WAL mode); writes take the one writer in turn.
    template <class Use>
    auto read(Use&& use);
    template <class Use>
    auto write(Use&& use);
    std::int64_t realNow() const;
    // Changes the kept tokens as the store has just been changed (under the writer's lock).
    template <class Change>
    void changeKeptTokens(Change&& change);

    const std::string path_;
    const Clock realClock_;
    // The clock offset is written only through this store, so it is kept here as well.
    std::atomic<std::int64_t> clockOffset_{0};

    std::mutex writerMutex_;  // held for every write
    StoreConnection writer_;

    std::atomic<std::uint64_t> readsBegun_{0};
    std::mutex readersMutex_;  // guards the idle readers, not their use
    std::vector<std::unique_ptr<StoreConnection>> idleReaders_;

    // Every request with a token looks it up, so the tokens asked for are kept here, as stored.
    // Writers change the store and then this, under the writer's lock and this one; readers of a
    // token not kept read it from the store and keep it unless a writer went first.
    std::shared_mutex tokensMutex_;  // guards the two below
    std::unordered_map<std::string, Token> tokens_;
    std::uint64_t tokenWrites_ = 0;
};

}  // namespace localcloud
