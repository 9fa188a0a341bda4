#pragma once
// Digests and random texts the local cloud, its broker plug-in and the simulator need.
#include <string>
#include <string_view>

namespace localcloud {

// MD5 of the UTF-8 bytes as 32 hexadecimal digits.
std::string md5Hex(std::string_view text, bool upperCase = false);

// SHA-256 as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

// HMAC-SHA256 of `bytes` under `key`: the 32 bytes themselves.
std::string hmacSha256(std::string_view key, std::string_view bytes);

// The bytes as lower-case hexadecimal digits, two per byte.
std::string hexBytes(std::string_view bytes);

// `bytes` random bytes from the system generator as lower-case hexadecimal digits.
std::string randomHex(std::size_t bytes);

// `digits` random decimal digits.
std::string randomDigits(std::size_t digits);

// Comparison whose time does not depend on where the texts differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace localcloud
