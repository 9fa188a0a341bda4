#pragma once
// An account record the program can keep in its own file, "account.data" in Documents: a keyed
// archive of the four texts, written atomically with mode 0600, the password and the token
// encrypted with the SDK's storage cipher. Nothing in the program's live road uses it (the SDK keeps
// the sign-in); the push client below connects with it. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class LHAccount {
public:
    static constexpr const char* kFileName = "account.data";

    std::optional<std::string> usermame;
    std::optional<std::string> password;
    std::optional<std::string> token;
    std::optional<std::string> expires_in;

    // The keyed values, the password and the token encrypted; and back (none for what is not such
    // a record).
    nlohmann::json encodeWithCoder() const;
    static std::shared_ptr<LHAccount> initWithCoder(const nlohmann::json& coder);

    static std::string accountFilePath();
    // The record in the account file; none when there is no file or it cannot be read.
    static std::shared_ptr<LHAccount> account();
    static void setAccount(const LHAccount& account);
    static void removeAccount();

    bool operator==(const LHAccount&) const = default;
};
