/*
 * Computes SmartLink 600's packets and the datagram lengths that carry them. packets() lays out
 * the name, password and address with a CRC each. cycle() masks every position with the keystream
 * and turns it into a pair of lengths. The keystream is built once in the constructor, and the
 * other functions are static and pure.
 */
#include "sdk/Config/VLSmartLink600Encoder.h"

#include <utility>

VLSmartLink600Encoder::VLSmartLink600Encoder(const std::string& key) : sonkey(keystream(key)) {}

// The first loop is RC4's key schedule and the second its output; out[n] masks packet position n.
std::array<uint8_t, 256> VLSmartLink600Encoder::keystream(const std::string& key) {
    std::array<uint8_t, 256> table{}, out{};
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    if (key.empty()) return table;
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + table[i] + static_cast<uint8_t>(key[i % key.size()])) % 256;
        std::swap(table[i], table[j]);
    }
    for (int n = 0, i = 0, j = 0; n < 256; ++n) {
        i = (i + 1) % 256;
        j = (j + table[i]) % 256;
        std::swap(table[i], table[j]);
        out[n] = table[(table[i] + table[j]) % 256];
    }
    return out;
}

// CRC-8, MSB first, starting at 0. For {0x01}, seven shifts give 0x80, and the eighth gives 0x00 ^
// 0x1D = 0x1D.
uint8_t VLSmartLink600Encoder::crc_msb(const std::vector<uint8_t>& data) {
    uint8_t crc = 0;
    for (uint8_t byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80) ? static_cast<uint8_t>((crc << 1) ^ 0x1D) : crc << 1;
    }
    return crc;
}

// Wraps modulo 256 in packet 2: position 70 gives 282, sent as 26.
uint8_t VLSmartLink600Encoder::sequenceByte(int packet, size_t position) {
    switch (packet) {
    case 0: return static_cast<uint8_t>(position);
    case 1: return static_cast<uint8_t>(2 * position + 1);
    default: return static_cast<uint8_t>(4 * position + 2);
    }
}

// With a 4-byte name, an 8-byte password and an address, the packets come to 4, 7 and 13 bytes
// with their CRCs.
std::optional<VLSmartLink600Encoder::Packets> VLSmartLink600Encoder::packets(
    const std::string& ssid, const std::string& password, const std::optional<std::array<uint8_t, 4>>& address) {
    if (ssid.size() > kMaxSSID || password.size() > kMaxPassword) return std::nullopt;
    Packets out{Packet{'i', 'o', 't'}, Packet{static_cast<uint8_t>(ssid.size()), static_cast<uint8_t>(password.size())},
                Packet(ssid.begin(), ssid.end())};
    if (address) out[1].insert(out[1].end(), address->begin(), address->end());
    out[2].insert(out[2].end(), password.begin(), password.end());
    for (auto& packet : out) packet.push_back(crc_msb(packet));
    return out;
}

// Every position of the longest packet has its keystream byte.
static_assert(VLSmartLink600Encoder::kMaxSSID + VLSmartLink600Encoder::kMaxPassword + 1 <= 256);

// Sequence lengths fall in 257..512 and data lengths in 1..256, so the two never overlap. Packets
// of 4, 7 and 13 bytes give 40 + 70 + 65 = 175 pairs.
std::vector<VLSmartLink600Encoder::Pair> VLSmartLink600Encoder::cycle(const Packets& packets) const {
    std::vector<Pair> out;
    for (int k = 0; k < 3; ++k) {
        const Packet& packet = packets[static_cast<size_t>(k)];
        for (int repeat = 0; repeat < kRepeats[k]; ++repeat) {
            for (size_t i = 0; i < packet.size() && i < sonkey.size(); ++i) {
                uint8_t sequence = sequenceByte(k, i) ^ sonkey[0];
                uint8_t data = packet[i] ^ sonkey[i];
                out.push_back({static_cast<uint16_t>(sequence + kSequenceOffset), static_cast<uint16_t>(data + 1u)});
            }
        }
    }
    return out;
}

std::vector<uint16_t> VLSmartLink600Encoder::testBurst() {
    std::vector<uint16_t> out;
    for (int round = 0; round < kTestBurstRepeats; ++round) {
        for (uint16_t length = 1; length <= 4; ++length) out.push_back(length);
    }
    return out;
}
