#pragma once
// The saved sign-in (account, password, area code and name), stored encrypted, and the entry
// points for the stored token.
#include <memory>
#include <optional>
#include <string>

class VLAccount {
public:
    std::optional<std::string> account;
    std::optional<std::string> password;
    std::optional<std::string> areaCode;
    std::optional<std::string> areaName;

    static std::string defaultPath();
    static std::string getAccountFilePath();
    static void saveAccount(const std::optional<std::string>& account, const std::optional<std::string>& password,
                            const std::optional<std::string>& areaCode);
    static void saveAccount(const std::optional<std::string>& account, const std::optional<std::string>& password,
                            const std::optional<std::string>& areaCode, const std::optional<std::string>& areaName);
    // None when there is no saved sign-in or it cannot be read.
    static std::shared_ptr<VLAccount> loadAccount();
    static void removeAccount();
    static void removePassword();
    // True when the token file holds a token (read at each call).
    static bool haveToken();
    static void refreshToken();
    static void removeToken();
};
