#pragma once
// The storage cipher: every file and cache row the SDK writes is encrypted with it.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace VLCategory {

// AES with a 128-bit key, ECB, PKCS#7 padding. The key is the first 16 bytes of the key text up to
// its first NUL, zero-padded when shorter; whatever follows the 16th byte never matters. Output is
// the input length rounded up to the next whole block (0 bytes give 16). Any cipher failure gives
// none; nothing is thrown.
std::optional<std::string> AES256EncryptWithKey(std::string_view data, std::string_view key);
// The inverse; an input that is not whole blocks, or whose padding is wrong, gives none.
std::optional<std::string> AES256DecryptWithKey(std::string_view data, std::string_view key);

// The key text all SDK storage uses: the setting VELMORA_STORAGE_KEY (Info key "VLStorageKey"),
// with the SDK's built-in text as the default.
std::string storageKey();

// Secret text as it is kept inside a JSON archive: encrypted with the storage key, as Base64
// text; null when there is no text or the cipher fails.
nlohmann::json storedValue(const std::optional<std::string>& text);
// The text back from storedValue(); none for anything that is not such a value.
std::optional<std::string> storedText(const nlohmann::json& value);

}  // namespace VLCategory
