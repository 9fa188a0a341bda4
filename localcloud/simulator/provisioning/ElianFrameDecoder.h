#pragma once
// The device side of the multicast method: rebuilds the V1 and V2 frames from the destination
// addresses of datagrams to 234.0.0.0/8, decrypts them with the configured AES-128 key and checks
// them (V2 header checksum, zero padding, the PMK carried beside the password).
//
// Address 234.(21 + k).a.b carries bytes 2k and 2k + 1 of a frame; 234.18-20 are sync addresses.
// The version is told by the datagram's payload length: 18 bytes V1, 19 bytes V2.
//   V1: target MAC (6), plaintext length L, auth mode, SSID length, password length, then
//       AES-128-ECB of SSID, password and, with a password, 0x01 0x20 and the 32-byte PMK.
//   V2: target MAC (6), 0x04, 0x00, 0x0C, cipher length E, checksum (the 8-bit sum of the whole
//       frame is 0), 0x00, then AES-128-ECB of TLVs: 1 auth mode, 2 SSID, 3 password, 5 PMK,
//       0x7F custom data.
// Not thread-safe: one owner feeds it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace localcloud {

struct MulticastResult {
    int version = 1;
    std::string ssid;
    std::string password;
    std::optional<std::uint8_t> authMode;
    std::string custom;
};

class ElianFrameDecoder {
public:
    using HardwareAddress = std::array<std::uint8_t, 6>;
    static constexpr std::size_t kKeyBytes = 16;

    // `key`: at least 16 bytes, the first 16 of which are the AES key (std::invalid_argument
    // otherwise). Frames for every device (ff:ff:ff:ff:ff:ff) are taken, and those for
    // `ownAddress` when one is given.
    ElianFrameDecoder(std::string_view key, std::optional<HardwareAddress> ownAddress = std::nullopt);

    // One datagram seen: its IPv4 destination (host order) and the length of its UDP payload. A
    // result when a frame is complete and checks out, once per frame content.
    std::optional<MulticastResult> feed(std::uint32_t destination, std::size_t payloadLength);

private:
    struct Frame {
        std::array<std::optional<std::array<std::uint8_t, 2>>, 235> pairs;
        bool changed = false;
        std::string reported;
    };

    std::optional<std::string> collect(const Frame& frame, std::size_t bytes) const;
    std::optional<std::string> completeV1() const;
    std::optional<std::string> completeV2() const;
    std::optional<MulticastResult> readV1(const std::string& frame);
    std::optional<MulticastResult> readV2(const std::string& frame);
    bool forThisDevice(std::string_view frame) const;
    std::string decrypt(std::string_view cipher) const;
    bool pmkMatches(std::string_view pmk, const std::string& password, const std::string& ssid);

    std::string key_;
    std::optional<HardwareAddress> ownAddress_;
    Frame v1_;
    Frame v2_;
    // A rebuilt frame is checked again each time one of its addresses changes; the PMK of the
    // last credentials is kept so that a frame in transition costs no second derivation.
    std::string pmkPassword_;
    std::string pmkSsid_;
    std::string pmk_;
};

}  // namespace localcloud
