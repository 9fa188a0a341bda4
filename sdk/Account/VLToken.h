#pragma once
// The stored access token with its expiry and the sign-in password (the push channel's broker
// password). The token file holds the access token and the password only in encrypted form.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class VLToken {
public:
    using Date = std::chrono::system_clock::time_point;

    // The encrypted access token; only in the stored form.
    std::optional<std::string> tokenData;
    std::optional<std::string> access_token;
    std::optional<Date> expiresTime;
    std::optional<std::string> password;

    // The longest lifetime a token is given credit for (a year): a larger "expires_in" counts as
    // this, a negative one as 0.
    static constexpr long long kMaxLifetimeSeconds = 365LL * 24 * 3600;

    const std::optional<std::string>& expires_in() const { return expires_in_; }
    // Also sets expiresTime = now + the number the text begins with, in whole seconds, held to
    // [0, kMaxLifetimeSeconds]; a text that begins with no number leaves expiresTime as it is.
    void setExpires_in(std::optional<std::string> expiresIn);

    // A token mapped from a reply's "result_data" ("access_token", "expires_in"; a lifetime may be
    // any JSON number or a text); wrong-typed values are left out.
    static std::shared_ptr<VLToken> fromJSON(const nlohmann::json& data);

    static std::string defaultPath();
    static std::string getFilePath();
    static void saveToken(const std::shared_ptr<VLToken>& token);
    // Writes the token file and makes the token the one requests carry: a sign-in's token, which
    // every sign-in operation stores through this (VLSignInReply), whatever its text
    // (VLAPIManager::setSignedInToken).
    static void saveAsHeldToken(const std::shared_ptr<VLToken>& token);
    // The same for the token a refresh brought, which goes on the sign-in it refreshed
    // (VLAPIManager::setRefreshedToken).
    static void saveAsRefreshedToken(const std::shared_ptr<VLToken>& token);
    // None when there is no token file. A stored expiry that is not a date within a lifetime from
    // now reads as expired.
    static std::shared_ptr<VLToken> loadToken();

private:
    std::optional<std::string> expires_in_;
};
