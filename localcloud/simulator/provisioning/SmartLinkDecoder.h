#pragma once
// The device side of SmartLink 600: reads three short packets back from a stream of UDP datagram
// lengths. Each position of a packet travels as a pair of lengths: sequence byte + 257, then data
// byte + 1, the sequence byte masked with keystream byte 0 and the data byte with the keystream
// byte of its position. Sequence bytes tell the packets apart: packet 0 ("iot") i, packet 1
// (SSID length, password length, the phone's IPv4 address when it has one) 2i + 1, packet 2
// (SSID then password) 4i + 2, all modulo 256; every packet ends with its CRC-8 (0x1D).
//
// Packets are read as runs of consecutive positions from position 0, so that a lost datagram or
// foreign lengths between them (AirKiss in mixed mode) never mix into a packet; the next repeat
// is read whole. Packet 2's sequence bytes wrap after position 63: position 64 is told from a new
// repeat by following position 63. Not thread-safe: one owner feeds it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "localcloud/simulator/provisioning/Rc4Keystream.h"

namespace localcloud {

struct SmartLinkResult {
    std::string ssid;
    std::string password;
    std::optional<std::array<std::uint8_t, 4>> phoneAddress;
};

class SmartLinkDecoder {
public:
    // `key`: the text key of the keystream (not empty).
    explicit SmartLinkDecoder(std::string_view key);

    // One datagram length. A result when packet 2 completes with a good CRC after a packet 1 gave
    // its lengths; the decoder then starts over.
    std::optional<SmartLinkResult> feed(std::size_t length);

    // Packet 0 ("iot" and its CRC) came through: the keystream is the phone's.
    bool markerSeen() const { return markerSeen_; }

    static std::uint8_t sequenceByte(int packet, std::size_t position);

private:
    std::optional<SmartLinkResult> takePosition(std::uint8_t sequence, std::uint8_t maskedData);
    std::optional<SmartLinkResult> packetEnd();

    Keystream keystream_;
    std::optional<std::uint8_t> pendingSequence_;
    int packet_ = -1;  // the packet whose run is being read; -1 between runs
    std::vector<std::uint8_t> run_;
    std::optional<std::array<std::uint8_t, 2>> lengths_;
    std::optional<std::array<std::uint8_t, 4>> phoneAddress_;
    bool markerSeen_ = false;
};

}  // namespace localcloud
