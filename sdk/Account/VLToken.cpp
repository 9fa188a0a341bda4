#include "sdk/Account/VLToken.h"

#include <algorithm>
#include <cmath>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/KeyedArchiver.h"
#include "platform/Paths.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Model/VLJSONValue.h"
#include "sdk/Tool/NSData+VLCategory.h"
#include "sdk/Tool/NSString+VLCategory.h"

namespace {

// A text as it stands, a number of any kind as its decimal text ("7200.0" reads "7200"); none for
// anything else.
std::optional<std::string> textValue(const nlohmann::json& data, const char* key) {
    auto it = data.find(key);
    if (it == data.end() || !(it->is_string() || it->is_number())) return std::nullopt;
    return VLJSONValue::text(*it);
}

}  // namespace

void VLToken::setExpires_in(std::optional<std::string> expiresIn) {
    expires_in_ = std::move(expiresIn);
    if (!expires_in_) return;
    // A text that says no number leaves the expiry unknown rather than past.
    auto number = VLJSONValue::leadingNumber(*expires_in_);
    if (!number) return;
    // A lifetime beyond any the server gives would overflow the clock, or keep a token for
    // centuries; a negative one has already run out.
    double held = std::clamp(*number, 0.0, static_cast<double>(kMaxLifetimeSeconds));
    expiresTime = platform::Clock::wallNow() + std::chrono::seconds(static_cast<long long>(held));
}

std::shared_ptr<VLToken> VLToken::fromJSON(const nlohmann::json& data) {
    auto token = std::make_shared<VLToken>();
    if (!data.is_object()) return token;
    token->access_token = textValue(data, "access_token");
    token->setExpires_in(textValue(data, "expires_in"));
    return token;
}

std::string VLToken::defaultPath() {
    std::string path = platform::Paths::documents() + "/sdk";
    platform::Files::createDirectories(path, 0700);
    return path;
}

std::string VLToken::getFilePath() { return defaultPath() + "/" + VLCategory::MD5("vliot_token_lh") + ".data"; }

void VLToken::saveToken(const std::shared_ptr<VLToken>& token) {
    if (!token) return;
    nlohmann::json expiry = nullptr;
    if (token->expiresTime) {
        expiry = std::chrono::duration<double>(token->expiresTime->time_since_epoch()).count();
    }
    // The access token and the password are kept only encrypted.
    nlohmann::json archive = {
        {"access_token", nullptr},
        {"expiresTime", expiry},
        {"tokenData", VLCategory::storedValue(token->access_token)},
        {"password", VLCategory::storedValue(token->password)},
    };
    platform::KeyedArchiver::archiveRootObject(archive, getFilePath(), 0600);
}

void VLToken::saveAsHeldToken(const std::shared_ptr<VLToken>& token) {
    if (!token) return;
    saveToken(token);
    VLAPIManager::shareAPIManager()->setSignedInToken(token->access_token, token->expiresTime);
}

void VLToken::saveAsRefreshedToken(const std::shared_ptr<VLToken>& token) {
    if (!token) return;
    saveToken(token);
    VLAPIManager::shareAPIManager()->setRefreshedToken(token->access_token, token->expiresTime);
}

std::shared_ptr<VLToken> VLToken::loadToken() {
    auto archive = platform::KeyedArchiver::unarchiveObjectWithFile(getFilePath());
    if (!archive || !archive->is_object()) return nullptr;
    auto token = std::make_shared<VLToken>();
    // A token that cannot be decrypted reads as an empty one, which no request will send.
    token->access_token = VLCategory::storedText(archive->value("tokenData", nlohmann::json())).value_or("");
    auto expiry = archive->value("expiresTime", nlohmann::json());
    if (expiry.is_number()) {
        // An expiry no token could have (damaged, or from a clock far off) reads as expired, so
        // that the token is refreshed rather than trusted.
        double seconds = expiry.get<double>();
        double latest = std::chrono::duration<double>(platform::Clock::wallNow().time_since_epoch()).count() +
                        static_cast<double>(kMaxLifetimeSeconds);
        if (!std::isfinite(seconds) || seconds < 0 || seconds > latest) seconds = 0;
        token->expiresTime = Date(std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds)));
    }
    token->password = VLCategory::storedText(archive->value("password", nlohmann::json()));
    return token;
}
