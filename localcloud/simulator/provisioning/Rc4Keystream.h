#pragma once
// The fixed 256-byte mask of SmartLink 600: the first 256 output bytes of RC4 under a short text
// key. Every position of every packet is masked with the byte of the same index.
#include <array>
#include <cstdint>
#include <string_view>

namespace localcloud {

using Keystream = std::array<std::uint8_t, 256>;

// Throws std::invalid_argument for an empty key (RC4's schedule needs at least one byte).
Keystream rc4Keystream(std::string_view key);

}  // namespace localcloud
