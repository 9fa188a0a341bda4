#pragma once
// What the broker plug-in asks the cloud's store: who may connect, which account a token belongs
// to, and who owns a device. The store is opened read-only; the cloud is its only writer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace localcloud {

enum class ClientKind { Service, Device, Phone };

class AccessStore {
public:
    explicit AccessStore(std::string path);
    ~AccessStore();
    AccessStore(const AccessStore&) = delete;
    AccessStore& operator=(const AccessStore&) = delete;

    // The kind of client these credentials prove, or nullopt. A phone signs in with a live token
    // and its account's password in plain; the store holds a slow hash of that password's MD5
    // text (what the sign-in request carries), so the plain password is hashed the same way here.
    std::optional<ClientKind> authenticate(const std::string& username, const std::string& password);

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
