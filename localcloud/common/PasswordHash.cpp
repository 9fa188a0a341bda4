/*
 * Derives and checks PBKDF2-HMAC-SHA256 records. make draws a 16-byte random salt as 32 hex digits
 * and stores the 32-byte derived key as 64 hex digits. verify re-derives the key with the stored
 * salt and iteration count and compares the result in constant time.
 */
#include "localcloud/common/PasswordHash.h"

#include "localcloud/common/Hashing.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace localcloud {

namespace {
// The salt's hexadecimal text itself, not its decoded bytes, is fed to PBKDF2. A non-positive
// iteration count throws.
std::string derive(std::string_view secret, const std::string& salt, int iterations) {
    unsigned char out[32];
    if (iterations <= 0 ||
        PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), sizeof out, out) != 1) {
        throw std::runtime_error("password hashing failed");
    }
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : out) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 0x0f]);
    }
    return hex;
}
}  // namespace

PasswordHash PasswordHash::make(std::string_view secret, int iterations) {
    PasswordHash result;
    // Salts are random per record, so the same secret hashed twice gives different hashes.
    result.salt = randomHex(16);
    result.iterations = iterations;
    result.hash = derive(secret, result.salt, iterations);
    return result;
}

bool PasswordHash::verify(std::string_view secret) const {
    // A default or empty record reports false instead of letting derive throw on zero iterations.
    if (iterations <= 0 || salt.empty() || hash.empty()) return false;
    return constantTimeEquals(derive(secret, salt, iterations), hash);
}

}  // namespace localcloud
