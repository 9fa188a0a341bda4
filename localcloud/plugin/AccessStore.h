#pragma once
// What the broker plug-in asks the cloud's store: who may connect, which account a token belongs
// to, and who owns a device. The store is opened read-only; the cloud is its only writer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "localcloud/common/PasswordHash.h"

struct sqlite3;

namespace localcloud {

enum class ClientKind { Service, Device, Phone };

// What a user name's secret is checked against, as the store holds it now.
struct Credential {
    ClientKind kind = ClientKind::Phone;
    PasswordHash hash;

    // The slow check. A phone signs in with its account's password in plain; the store holds a
    // slow hash of that password's MD5 text (what the sign-in request carries), so the plain
    // password is hashed the same way here.
    bool accepts(const std::string& secret) const;
    // Tells this credential from any other the user name had or will have (salt, hash, rounds).
    std::string fingerprint() const;
};

class AccessStore {
public:
    explicit AccessStore(std::string path);
    ~AccessStore();
    AccessStore(const AccessStore&) = delete;
    AccessStore& operator=(const AccessStore&) = delete;

    // What the user name's secret must match, or nullopt when nobody may sign in under it: a
    // service or device unknown, a phone's token unknown, revoked or expired. A quick lookup.
    std::optional<Credential> credentialOf(const std::string& username);

    // The kind a connected client's user name stands for (the password was checked at connect).
    ClientKind kindOf(const std::string& username);

    // A session, once let in with a live token, lasts while its token is not revoked and still
    // within its refresh window: the phone keeps its connection across refreshes.
    std::optional<std::int64_t> sessionAccountOf(const std::string& token);
    std::vector<std::string> sessionTokensOf(std::int64_t accountId);
    std::optional<std::int64_t> ownerOf(const std::string& deviceId);

private:
    sqlite3* db();
    std::int64_t now();

    std::string path_;
    sqlite3* db_ = nullptr;
};

}  // namespace localcloud
