#pragma once
// The multicast library's own crypto routines: AES (FIPS-197; the block cipher of OpenSSL), SHA-1
// (FIPS 180, written here), HMAC-SHA1 (RFC 2104) and from them the Wi-Fi pairwise master key
// (IEEE 802.11i: PBKDF2-HMAC-SHA1 of the passphrase, salted with the SSID, 4096 iterations).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr size_t RT_AES_BLOCK_SIZE = 16;
inline constexpr size_t RT_SHA1_DIGEST_SIZE = 20;
inline constexpr size_t RT_SHA1_BLOCK_SIZE = 64;

// The key of one AES context: 16, 24 or 32 bytes.
struct RT_AES_CTX {
    uint8_t key[32];
    unsigned keyLength;
};

// False for a key length other than 16, 24 or 32 bytes.
bool RT_AES_KeyExpansion(const uint8_t* key, unsigned keyLength, RT_AES_CTX* ctx);
// One block each way.
void RT_AES_Encrypt(const uint8_t input[RT_AES_BLOCK_SIZE], uint8_t output[RT_AES_BLOCK_SIZE], const RT_AES_CTX* ctx);
void RT_AES_Decrypt(const uint8_t input[RT_AES_BLOCK_SIZE], uint8_t output[RT_AES_BLOCK_SIZE], const RT_AES_CTX* ctx);

struct RT_SHA1_CTX {
    uint32_t hashValue[5];
    uint64_t messageLength;  // bytes taken so far
    uint8_t block[RT_SHA1_BLOCK_SIZE];
    size_t blockLength;
};

void RT_SHA1_Init(RT_SHA1_CTX* ctx);
// Folds the full block held in the context into the hash value.
void RT_SHA1_Hash(RT_SHA1_CTX* ctx);
void RT_SHA1_Append(RT_SHA1_CTX* ctx, const uint8_t* message, size_t length);
void RT_SHA1_End(RT_SHA1_CTX* ctx, uint8_t digest[RT_SHA1_DIGEST_SIZE]);
void RT_SHA1(const uint8_t* message, size_t length, uint8_t digest[RT_SHA1_DIGEST_SIZE]);
// The first `macLength` bytes (at most 20) of the HMAC.
void RT_HMAC_SHA1(const uint8_t* key, size_t keyLength, const uint8_t* message, size_t length, uint8_t* mac,
                  size_t macLength);

// The 32-byte PMK of a passphrase on a network.
std::array<uint8_t, 32> RT_WifiPmk(const std::string& password, const std::string& ssid);
