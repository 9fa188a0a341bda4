#pragma once
// SmartLink 600's encoding: the network's name and password carried by the lengths of broadcast
// datagrams, in three packets, each ending with a CRC-8 (polynomial 0x1D) and masked with a
// 256-byte RC4 keystream (key VLServerSettings::smartLinkKey(), "Qvj"):
//
//   packet 0  "iot"                                          sequence byte of position i: i
//   packet 1  SSID length, password length, the phone's IPv4 (when it has one)              2i + 1
//   packet 2  SSID then password                                                            4i + 2
//
// Position i travels as a pair of datagrams: Q + 257 characters, where Q = sequence byte XOR
// keystream[0], then D + 1 characters, where D = packet byte XOR keystream[i]. A cycle sends
// packet 0 ten times, packet 1 ten times and packet 2 five times. Lengths count UTF-8 bytes. A name
// over 32 bytes or a password over 64 bytes has no packets: the other methods still carry them.
// The stand-alone run precedes each cycle with a test burst of the lengths 1 to 4.
//
// Data and pure functions only: VLSmartLink600 sends what this computes. Threads: any.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class VLSmartLink600Encoder {
public:
    static constexpr size_t kMaxSSID = 32;
    static constexpr size_t kMaxPassword = 64;
    static constexpr size_t kSequenceOffset = 257;
    static constexpr int kRepeats[3] = {10, 10, 5};
    static constexpr int kTestBurstRepeats = 150;

    using Packet = std::vector<uint8_t>;
    using Packets = std::array<Packet, 3>;
    // The lengths of one position's two datagrams, in the order they are sent.
    struct Pair {
        uint16_t sequenceLength;
        uint16_t dataLength;
    };

    // With the keystream of `key`.
    explicit VLSmartLink600Encoder(const std::string& key);

    // One cycle of `packets`: every position of each packet, the packets repeated in their counts.
    std::vector<Pair> cycle(const Packets& packets) const;
    // The test burst: 150 times the lengths 1, 2, 3, 4.
    static std::vector<uint16_t> testBurst();

    static std::array<uint8_t, 256> keystream(const std::string& key);
    static uint8_t crc_msb(const std::vector<uint8_t>& data);
    static uint8_t sequenceByte(int packet, size_t position);
    // The three packets with their CRCs; none when the name or the password is too long.
    static std::optional<Packets> packets(const std::string& ssid, const std::string& password,
                                          const std::optional<std::array<uint8_t, 4>>& address);

private:
    std::array<uint8_t, 256> sonkey;
};
