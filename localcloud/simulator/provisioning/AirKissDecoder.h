#pragma once
// The device side of AirKiss: reads the network name and password back from a stream of UDP
// datagram lengths. The stream may carry anything else between the codes (SmartLink's pairs in
// mixed mode, other traffic); only values that fit the codes' shapes and pass their checks count.
//
//   magic code   4 values 0x0h (8 for a high nibble of 0), 0x1l, 0x2h, 0x3l: total length L
//                (password + echo byte + SSID, modulo 256) and the CRC-8/MAXIM of the SSID
//   prefix code  4 values 0x4h, 0x5l, 0x6h, 0x7l: password length m and the CRC of that byte
//   sequence     per block of 4 bytes: (CRC of index and block) | 0x80, index | 0x80, then each
//                byte | 0x100; the data is password, echo byte, SSID
//
// Not thread-safe: one owner feeds it.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace localcloud {

struct AirKissResult {
    std::string ssid;
    std::string password;
    std::uint8_t randomChar = 0;  // what the device echoes to the phone
};

class AirKissDecoder {
public:
    // One datagram length. A result once a whole sequence part has checked out; the decoder then
    // starts over, so that a phone that missed the echo and sends its next pass is answered again.
    std::optional<AirKissResult> feed(std::size_t length);

private:
    void readCodes();
    std::optional<AirKissResult> readSequence(std::size_t value);
    std::optional<AirKissResult> endBlock();
    std::optional<AirKissResult> assemble();
    std::optional<std::size_t> blockSize(std::size_t index) const;
    void startOver();

    std::array<std::size_t, 4> window_{};  // the last four lengths, oldest first
    std::size_t seen_ = 0;
    std::optional<std::uint8_t> totalLength_;
    std::uint8_t ssidCrc_ = 0;
    std::optional<std::uint8_t> passwordLength_;
    std::vector<std::uint8_t> header_;  // block CRC, then block index
    std::vector<std::uint8_t> blockBytes_;
    std::map<std::size_t, std::vector<std::uint8_t>> blocks_;
};

}  // namespace localcloud
