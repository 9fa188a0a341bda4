/*
 * Implements the two bitwise CRC-8 variants that check length-coded provisioning data. One shifts
 * right with the reflected polynomial and the other shifts left. Both start at 0, so an empty
 * input gives 0.
 */
#include "localcloud/simulator/provisioning/Crc8.h"

namespace localcloud {

std::uint8_t crc8Maxim(std::span<const std::uint8_t> bytes) {
    std::uint8_t crc = 0;
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<std::uint8_t>((crc >> 1) ^ 0x8C) : crc >> 1;
    }
    return crc;
}

std::uint8_t crc8Msb(std::span<const std::uint8_t> bytes) {
    std::uint8_t crc = 0;
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80) ? static_cast<std::uint8_t>((crc << 1) ^ 0x1D) : static_cast<std::uint8_t>(crc << 1);
        }
    }
    return crc;
}

}  // namespace localcloud
