#pragma once
// The two CRC-8 variants of the length-coded provisioning methods.
#include <cstdint>
#include <span>

namespace localcloud {

// CRC-8/MAXIM: reflected, polynomial 0x8C, start 0, no final XOR (AirKiss).
std::uint8_t crc8Maxim(std::span<const std::uint8_t> bytes);

// Polynomial 0x1D, most significant bit first, start 0, no reflection, no final XOR (SmartLink).
std::uint8_t crc8Msb(std::span<const std::uint8_t> bytes);

}  // namespace localcloud
