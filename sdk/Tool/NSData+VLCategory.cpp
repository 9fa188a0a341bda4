/*
 * The storage cipher and its JSON form: run() makes one OpenSSL EVP pass of AES-128 in ECB mode
 * with the library's default PKCS#7 padding, the two public calls only choose the direction, and
 * storedValue and storedText wrap it in Base64 so the encrypted bytes fit in a JSON string. Both
 * wrappers ask for storageKey() on each call.
 */
#include "sdk/Tool/NSData+VLCategory.h"

#include <openssl/evp.h>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/Base64.h"
#include "platform/Settings.h"

namespace VLCategory {
namespace {

constexpr size_t kKeySize = 16;
constexpr size_t kBlockSize = 16;

// Files already on disk were written with this key material, so the derivation must never change:
// the text is read as a C string and cut or zero-padded to 16 bytes.
std::array<unsigned char, kKeySize> keyMaterial(std::string_view key) {
    std::array<unsigned char, kKeySize> out{};
    // Stops at the first NUL: key text "ab" followed by a NUL and "cd" gives the bytes a and b and
    // then fourteen zeros.
    key = key.substr(0, key.find('\0'));
    std::memcpy(out.data(), key.data(), std::min(key.size(), kKeySize));
    return out;
}

std::optional<std::string> run(std::string_view data, std::string_view key, bool encrypt) {
    using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
    Context ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    auto material = keyMaterial(key);
    // ECB takes no IV, so none is passed; the last argument picks encryption (1) or decryption
    // (0).
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, material.data(), nullptr, encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    // A length that does not fit the cipher's int would be silently cut; refuse it instead.
    if (data.size() > static_cast<size_t>(INT32_MAX) - kBlockSize) return std::nullopt;
    // One spare block: padding makes 16 bytes of data encrypt to 32, and decryption never writes
    // more than its input.
    std::string out(data.size() + kBlockSize, '\0');
    int written = 0;
    int last = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), dst, &written, reinterpret_cast<const unsigned char*>(data.data()),
                         static_cast<int>(data.size())) != 1) {
        return std::nullopt;
    }
    if (EVP_CipherFinal_ex(ctx.get(), dst + written, &last) != 1) return std::nullopt;
    // Shrinks to what was written: 20 bytes encrypt to 32, and those 32 decrypt back to 20 once
    // Final removes the padding.
    out.resize(static_cast<size_t>(written + last));
    return out;
}

}  // namespace

std::optional<std::string> AES256EncryptWithKey(std::string_view data, std::string_view key) {
    return run(data, key, true);
}

std::optional<std::string> AES256DecryptWithKey(std::string_view data, std::string_view key) {
    return run(data, key, false);
}

std::string storageKey() {
    return platform::Settings::value("VLStorageKey", "VELMORA_STORAGE_KEY",
                                     "pkrwmdhzn364qalcx819027bjeotmrnfkw295xupq");
}

nlohmann::json storedValue(const std::optional<std::string>& text) {
    // Missing text is stored as JSON null, not as an encrypted empty string.
    if (!text) return nullptr;
    auto bytes = AES256EncryptWithKey(*text, storageKey());
    if (!bytes) return nullptr;
    return platform::Base64::encode(*bytes);
}

std::optional<std::string> storedText(const nlohmann::json& value) {
    if (!value.is_string()) return std::nullopt;
    // Only a string reaches this line, so get_ref cannot throw.
    auto bytes = platform::Base64::decode(value.get_ref<const std::string&>());
    if (!bytes) return std::nullopt;
    return AES256DecryptWithKey(*bytes, storageKey());
}

}  // namespace VLCategory
