/*
 * Converts an account record to a JSON object of optional keys and back, with the password and
 * token passed through the SDK's storage cipher. It also reads, writes or deletes that object as a
 * keyed archive in the Documents file. A field left empty is simply omitted from the object.
 */
#include "app/Classes/Main/LHAccount.h"

#include "platform/Files.h"
#include "platform/KeyedArchiver.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "sdk/Tool/NSData+VLCategory.h"

namespace {

// These key texts are what the file holds; a record written under one key text is read back only
// under the same one.
constexpr const char* kUsername = "usermame";
constexpr const char* kPassword = "password";
constexpr const char* kToken = "token";
constexpr const char* kExpiresIn = "expires_in";

std::optional<std::string> plainText(const nlohmann::json& coder, const char* key) {
    auto it = coder.find(key);
    // A missing key or a non-text value reads as no value, not as an error.
    if (it == coder.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

nlohmann::json LHAccount::encodeWithCoder() const {
    nlohmann::json coder = nlohmann::json::object();
    if (usermame) coder[kUsername] = *usermame;
    // The secrets are kept only encrypted.
    if (password) coder[kPassword] = VLCategory::storedValue(password);
    if (token) coder[kToken] = VLCategory::storedValue(token);
    if (expires_in) coder[kExpiresIn] = *expires_in;
    return coder;
}

std::shared_ptr<LHAccount> LHAccount::initWithCoder(const nlohmann::json& coder) {
    if (!coder.is_object()) return nullptr;
    auto record = std::make_shared<LHAccount>();
    record->usermame = plainText(coder, kUsername);
    if (coder.contains(kPassword)) record->password = VLCategory::storedText(coder[kPassword]);
    if (coder.contains(kToken)) record->token = VLCategory::storedText(coder[kToken]);
    record->expires_in = plainText(coder, kExpiresIn);
    return record;
}

std::string LHAccount::accountFilePath() { return platform::Paths::documents() + "/" + kFileName; }

std::shared_ptr<LHAccount> LHAccount::account() {
    auto archive = platform::KeyedArchiver::unarchiveObjectWithFile(accountFilePath());
    // A missing or unreadable file and a non-object archive both give no record.
    return archive ? initWithCoder(*archive) : nullptr;
}

void LHAccount::setAccount(const LHAccount& account) {
    // A failed write is only logged, and the caller is not told.
    if (!platform::KeyedArchiver::archiveRootObject(account.encodeWithCoder(), accountFilePath(), 0600)) {
        platform::Log::warning("account.data could not be written");
    }
}

void LHAccount::removeAccount() {
    std::string path = accountFilePath();
    if (platform::Files::exists(path)) platform::Files::remove(path);
}
