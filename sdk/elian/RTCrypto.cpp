/*
 * Implements single-block AES through OpenSSL's ECB ciphers with padding off. It also implements
 * SHA-1 by hand as an init, append and end sequence, HMAC-SHA1 on top of that SHA-1, and the Wi-Fi
 * PMK as PBKDF2 over the HMAC. A SHA-1 context must be initialised before Append, and Append
 * hashes each 64-byte block as soon as it fills. End pads the data and writes the digest. An AES
 * context holds only the raw key, and each block call builds and frees its own OpenSSL context.
 */
#include "sdk/elian/RTCrypto.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Left rotation; callers pass 1, 5 or 30, all within 1 to 31.
uint32_t rotate(uint32_t value, int bits) { return value << bits | value >> (32 - bits); }

// Any length other than 16 or 24 maps to AES-256; RT_AES_KeyExpansion lets only 32 reach that
// case.
const EVP_CIPHER* cipherFor(unsigned keyLength) {
    switch (keyLength) {
    case 16: return EVP_aes_128_ecb();
    case 24: return EVP_aes_192_ecb();
    default: return EVP_aes_256_ecb();
    }
}

void aesBlock(bool encrypt, const uint8_t* input, uint8_t* output, const RT_AES_CTX* ctx) {
    // A new OpenSSL context is made for each block and freed on scope exit by the unique_ptr
    // deleter.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0;
    // With padding off, one 16-byte ECB update writes the whole output block, so no final call is
    // needed.
    if (!cipher ||
        EVP_CipherInit_ex(cipher.get(), cipherFor(ctx->keyLength), nullptr, ctx->key, nullptr, encrypt) != 1 ||
        EVP_CIPHER_CTX_set_padding(cipher.get(), 0) != 1 ||
        EVP_CipherUpdate(cipher.get(), output, &written, input, RT_AES_BLOCK_SIZE) != 1) {
        // Only a failing allocation gets here: the output must not pass for a cipher text.
        std::memset(output, 0, RT_AES_BLOCK_SIZE);
    }
}

}  // namespace

// Stores the raw key only; the key schedule is left to OpenSSL on each block call. A rejected
// length leaves the context untouched.
bool RT_AES_KeyExpansion(const uint8_t* key, unsigned keyLength, RT_AES_CTX* ctx) {
    if (keyLength != 16 && keyLength != 24 && keyLength != 32) return false;
    std::memcpy(ctx->key, key, keyLength);
    ctx->keyLength = keyLength;
    return true;
}

void RT_AES_Encrypt(const uint8_t input[RT_AES_BLOCK_SIZE], uint8_t output[RT_AES_BLOCK_SIZE], const RT_AES_CTX* ctx) {
    aesBlock(true, input, output, ctx);
}

void RT_AES_Decrypt(const uint8_t input[RT_AES_BLOCK_SIZE], uint8_t output[RT_AES_BLOCK_SIZE], const RT_AES_CTX* ctx) {
    aesBlock(false, input, output, ctx);
}

void RT_SHA1_Init(RT_SHA1_CTX* ctx) {
    // The initial hash value of SHA-1 as given in FIPS 180.
    static constexpr uint32_t kInitial[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::memcpy(ctx->hashValue, kInitial, sizeof kInitial);
    ctx->messageLength = 0;
    ctx->blockLength = 0;
    std::memset(ctx->block, 0, sizeof ctx->block);
}

void RT_SHA1_Hash(RT_SHA1_CTX* ctx) {
    uint32_t w[80];
    // Loads the 64-byte block as sixteen big-endian words.
    for (int t = 0; t < 16; ++t) {
        w[t] = uint32_t(ctx->block[4 * t]) << 24 | uint32_t(ctx->block[4 * t + 1]) << 16 |
               uint32_t(ctx->block[4 * t + 2]) << 8 | ctx->block[4 * t + 3];
    }
    // Expands the sixteen words into the 80-word message schedule.
    for (int t = 16; t < 80; ++t) w[t] = rotate(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    uint32_t a = ctx->hashValue[0], b = ctx->hashValue[1], c = ctx->hashValue[2], d = ctx->hashValue[3],
             e = ctx->hashValue[4];
    // Each group of twenty rounds has its own function and constant: choose, parity, majority,
    // then parity again.
    for (int t = 0; t < 80; ++t) {
        uint32_t f, k;
        if (t < 20) {
            f = (b & c) | (~b & d), k = 0x5A827999;
        } else if (t < 40) {
            f = b ^ c ^ d, k = 0x6ED9EBA1;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d, k = 0xCA62C1D6;
        }
        uint32_t temp = rotate(a, 5) + f + e + k + w[t];
        e = d, d = c, c = rotate(b, 30), b = a, a = temp;
    }
    // Adds this block's result into the running hash. Resetting blockLength marks the buffer
    // empty, which Append and End both rely on.
    ctx->hashValue[0] += a, ctx->hashValue[1] += b, ctx->hashValue[2] += c, ctx->hashValue[3] += d,
        ctx->hashValue[4] += e;
    ctx->blockLength = 0;
}

void RT_SHA1_Append(RT_SHA1_CTX* ctx, const uint8_t* message, size_t length) {
    // Counts bytes; End writes eight times this value as the bit length.
    ctx->messageLength += length;
    while (length > 0) {
        // Copies as much as fits in the block. Appending 100 bytes to an empty context hashes one
        // full block and leaves 36 bytes waiting.
        size_t take = std::min(length, RT_SHA1_BLOCK_SIZE - ctx->blockLength);
        std::memcpy(ctx->block + ctx->blockLength, message, take);
        ctx->blockLength += take;
        message += take;
        length -= take;
        if (ctx->blockLength == RT_SHA1_BLOCK_SIZE) RT_SHA1_Hash(ctx);
    }
}

void RT_SHA1_End(RT_SHA1_CTX* ctx, uint8_t digest[RT_SHA1_DIGEST_SIZE]) {
    uint64_t bits = ctx->messageLength * 8;
    // Padding is a 0x80 byte after the message, then zeros, then the 64-bit big-endian bit count
    // in the last 8 bytes.
    ctx->block[ctx->blockLength++] = 0x80;
    // The bit count needs the last 8 bytes free. With 55 message bytes, blockLength reaches 56 and
    // one block suffices. With 56 bytes it reaches 57, so this block is hashed and one more block
    // of zeros and length follows.
    if (ctx->blockLength > RT_SHA1_BLOCK_SIZE - 8) {
        std::memset(ctx->block + ctx->blockLength, 0, RT_SHA1_BLOCK_SIZE - ctx->blockLength);
        RT_SHA1_Hash(ctx);
    }
    std::memset(ctx->block + ctx->blockLength, 0, RT_SHA1_BLOCK_SIZE - 8 - ctx->blockLength);
    for (int i = 0; i < 8; ++i) ctx->block[RT_SHA1_BLOCK_SIZE - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    RT_SHA1_Hash(ctx);
    // The digest is the five hash words in big-endian order.
    for (int i = 0; i < 5; ++i) {
        for (int k = 0; k < 4; ++k) digest[4 * i + k] = static_cast<uint8_t>(ctx->hashValue[i] >> (24 - 8 * k));
    }
}

void RT_SHA1(const uint8_t* message, size_t length, uint8_t digest[RT_SHA1_DIGEST_SIZE]) {
    RT_SHA1_CTX ctx;
    RT_SHA1_Init(&ctx);
    RT_SHA1_Append(&ctx, message, length);
    RT_SHA1_End(&ctx, digest);
}

void RT_HMAC_SHA1(const uint8_t* key, size_t keyLength, const uint8_t* message, size_t length, uint8_t* mac,
                  size_t macLength) {
    uint8_t block[RT_SHA1_BLOCK_SIZE] = {};
    // Keys longer than a block are replaced by their 20-byte digest; either way, the rest of the
    // 64-byte block stays zero.
    if (keyLength > RT_SHA1_BLOCK_SIZE) {
        RT_SHA1(key, keyLength, block);
    } else {
        std::memcpy(block, key, keyLength);
    }
    uint8_t pad[RT_SHA1_BLOCK_SIZE], inner[RT_SHA1_DIGEST_SIZE], outer[RT_SHA1_DIGEST_SIZE];
    RT_SHA1_CTX ctx;
    // The inner hash covers the key block XOR 0x36, then the message.
    for (size_t i = 0; i < RT_SHA1_BLOCK_SIZE; ++i) pad[i] = block[i] ^ 0x36;
    RT_SHA1_Init(&ctx);
    RT_SHA1_Append(&ctx, pad, sizeof pad);
    RT_SHA1_Append(&ctx, message, length);
    RT_SHA1_End(&ctx, inner);
    // The outer hash covers the key block XOR 0x5C, then the inner digest.
    for (size_t i = 0; i < RT_SHA1_BLOCK_SIZE; ++i) pad[i] = block[i] ^ 0x5C;
    RT_SHA1_Init(&ctx);
    RT_SHA1_Append(&ctx, pad, sizeof pad);
    RT_SHA1_Append(&ctx, inner, sizeof inner);
    RT_SHA1_End(&ctx, outer);
    // At most 20 bytes are written, even when macLength is larger.
    std::memcpy(mac, outer, std::min(macLength, RT_SHA1_DIGEST_SIZE));
}

std::array<uint8_t, 32> RT_WifiPmk(const std::string& password, const std::string& ssid) {
    constexpr int kIterations = 4096;
    std::array<uint8_t, 32> pmk{};
    const auto* key = reinterpret_cast<const uint8_t*>(password.data());
    // Two PBKDF2 blocks of 20 bytes; the first 32 are kept.
    for (uint32_t index = 1; index <= 2; ++index) {
        // The salt is the SSID followed by the block index as four big-endian bytes; index 2
        // appends 00 00 00 02.
        std::vector<uint8_t> salt(ssid.begin(), ssid.end());
        for (int k = 3; k >= 0; --k) salt.push_back(static_cast<uint8_t>(index >> (8 * k)));
        uint8_t u[RT_SHA1_DIGEST_SIZE], t[RT_SHA1_DIGEST_SIZE];
        RT_HMAC_SHA1(key, password.size(), salt.data(), salt.size(), u, sizeof u);
        std::memcpy(t, u, sizeof t);
        // U1 is the HMAC of the salt, and each further U is the HMAC of the previous one; t
        // accumulates the XOR of all 4096.
        for (int i = 1; i < kIterations; ++i) {
            // Message and output share a buffer here. This works because RT_HMAC_SHA1 finishes
            // reading the message before it writes mac at its very end.
            RT_HMAC_SHA1(key, password.size(), u, sizeof u, u, sizeof u);
            for (size_t k = 0; k < sizeof t; ++k) t[k] ^= u[k];
        }
        size_t at = (index - 1) * RT_SHA1_DIGEST_SIZE;
        // Block 1 fills bytes 0 to 19; block 2 starts at 20, and only 32 - 20 = 12 of its bytes
        // fit.
        std::memcpy(pmk.data() + at, t, std::min<size_t>(RT_SHA1_DIGEST_SIZE, pmk.size() - at));
    }
    return pmk;
}
