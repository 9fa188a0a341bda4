/*
 * Wraps OpenSSL digests, HMAC, random generation and comparison as text results. The digest
 * helpers share digestHex, which runs EVP_Digest and turns the result into hexadecimal through
 * toHex. The random helpers draw from RAND_bytes through randomBytes. Any OpenSSL failure throws
 * std::runtime_error instead of returning partial output.
 */
#include "localcloud/common/Hashing.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace localcloud {

namespace {
// Each byte gives two digits, high nibble first: 0xA5 becomes "a5", or "A5" in upper case.
std::string toHex(const unsigned char* data, std::size_t size, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 0x0f]);
    }
    return out;
}

std::vector<unsigned char> randomBytes(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    // A request for zero bytes never calls RAND_bytes and yields an empty buffer.
    if (bytes > 0 && RAND_bytes(buffer.data(), static_cast<int>(bytes)) != 1) {
        throw std::runtime_error("no random bytes from the system");
    }
    return buffer;
}

std::string digestHex(std::string_view bytes, const EVP_MD* type, bool upperCase) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // OpenSSL sets length to the digest size: 16 bytes (32 digits) for MD5, 32 bytes (64 digits)
    // for SHA-256.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, type, nullptr) != 1) {
        throw std::runtime_error(std::string(EVP_MD_get0_name(type)) + " failed");
    }
    return toHex(digest, length, upperCase);
}
}  // namespace

std::string md5Hex(std::string_view text, bool upperCase) {
    // Looked up once: every request's signature is checked with it, and a lookup by name costs
    // about as much as the digest.
    static const EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    // When the fetch returned null, each call falls back to the built-in EVP_md5.
    return digestHex(text, md5 ? md5 : EVP_md5(), upperCase);
}

std::string sha256Hex(std::string_view bytes) { return digestHex(bytes, EVP_sha256(), false); }

std::string hmacSha256(std::string_view key, std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest, &length) == nullptr) {
        throw std::runtime_error("HMAC-SHA256 failed");
    }
    // These are raw bytes that may contain NUL; hexBytes turns them into text.
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string hexBytes(std::string_view bytes) {
    return toHex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false);
}

std::string randomHex(std::size_t bytes) {
    auto buffer = randomBytes(bytes);
    return toHex(buffer.data(), buffer.size(), false);
}

std::string randomDigits(std::size_t digits) {
    auto buffer = randomBytes(digits);
    std::string out;
    // 250 is the largest multiple of 10 below 256: dropping the rest keeps every digit equally likely.
    for (unsigned char b : buffer) {
        while (b >= 250) b = randomBytes(1)[0];
        // A byte of 137 gives '7'. A byte of 252 is redrawn until it falls below 250.
        out.push_back(static_cast<char>('0' + b % 10));
    }
    return out;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    // Differing lengths return at once, so only the content comparison takes constant time.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace localcloud
