/*
 * Keeps the saved sign-in as a JSON object that is passed through VLCategory::storedValue and
 * archived to a file beside the token file. Loading reverses each step, and any step that fails
 * gives no account. The token entry points act on the token file and on the shared API manager's
 * held token and expiry.
 */
#include "sdk/Account/VLAccount.h"

#include <nlohmann/json.hpp>

#include "platform/Files.h"
#include "platform/KeyedArchiver.h"
#include "platform/TextEncoding.h"
#include "sdk/Account/VLToken.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Tool/NSData+VLCategory.h"
#include "sdk/Tool/NSString+VLCategory.h"
#include "sdk/Tool/VLLog.h"

std::string VLAccount::defaultPath() { return VLToken::defaultPath(); }

std::string VLAccount::getAccountFilePath() {
    return defaultPath() + "/" + VLCategory::MD5("vliot_account_lh") + ".data";
}

void VLAccount::saveAccount(const std::optional<std::string>& account, const std::optional<std::string>& password,
                            const std::optional<std::string>& areaCode) {
    saveAccount(account, password, areaCode, std::nullopt);
}

void VLAccount::saveAccount(const std::optional<std::string>& account, const std::optional<std::string>& password,
                            const std::optional<std::string>& areaCode, const std::optional<std::string>& areaName) {
    // An absent or empty account is only logged; the other values are still saved.
    if (!account || account->empty()) VLLog::log("缺少账号");
    nlohmann::json json = nlohmann::json::object();
    if (account) json["account"] = *account;
    if (password) json["password"] = *password;
    if (areaCode) json["areaCode"] = *areaCode;
    if (areaName) json["areaName"] = *areaName;
    // When storedValue gives null, nothing is written and any earlier file stays as it was.
    auto stored = VLCategory::storedValue(platform::jsonText(json));
    if (stored.is_null()) return;
    platform::KeyedArchiver::archiveRootObject(stored, getAccountFilePath(), 0600);
}

std::shared_ptr<VLAccount> VLAccount::loadAccount() {
    auto archive = platform::KeyedArchiver::unarchiveObjectWithFile(getAccountFilePath());
    if (!archive) return nullptr;
    auto plain = VLCategory::storedText(*archive);
    if (!plain) return nullptr;
    auto json = platform::readJSON(*plain);
    if (!json.is_object()) return nullptr;
    // Only string members are taken; a member of any other type reads as absent, like a missing
    // one.
    auto text = [&json](const char* key) -> std::optional<std::string> {
        auto it = json.find(key);
        if (it == json.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    auto account = std::make_shared<VLAccount>();
    account->account = text("account");
    account->password = text("password");
    account->areaCode = text("areaCode");
    account->areaName = text("areaName");
    return account;
}

void VLAccount::removeAccount() {
    std::string path = getAccountFilePath();
    if (platform::Files::exists(path)) platform::Files::remove(path);
    // Removing the account also signs out: the token file and the manager's held token and expiry
    // go too.
    removeToken();
}

void VLAccount::removePassword() {
    auto saved = loadAccount();
    if (!saved) return;
    // The area name is passed on explicitly so that it survives; the three-argument overload would
    // drop it.
    saveAccount(saved->account, std::nullopt, saved->areaCode, saved->areaName);
}

bool VLAccount::haveToken() {
    auto token = VLToken::loadToken();
    // loadToken gives a token it cannot decrypt an empty text, so this is true whenever the token
    // file loads as an object.
    return token && token->access_token.has_value();
}

void VLAccount::refreshToken() { VLAPIManager::startTokenRefresh(); }

void VLAccount::removeToken() {
    std::string path = VLToken::getFilePath();
    if (platform::Files::exists(path)) platform::Files::remove(path);
    auto manager = VLAPIManager::shareAPIManager();
    manager->setToken(std::nullopt);
    manager->setExpiresTime(std::nullopt);
}
