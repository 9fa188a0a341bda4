#pragma once
// What a phone sends for the length-coded and multicast provisioning methods, built here by hand
// from the protocol tables (the SDK's encoders are not used: the simulator's decoders are checked
// against this and against fixed known answers). RC4, AES and PBKDF2 come from OpenSSL.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace provisioningtest {

using Lengths = std::vector<std::size_t>;

// Networks every method must carry through: names and passwords as UTF-8 bytes.
struct Network {
    const char* label;
    std::string ssid;
    std::string password;
};
const std::vector<Network>& networks();

// The streams one after the other.
Lengths joined(std::initializer_list<Lengths> parts);

// Feeds every length to `decoder` and keeps what it decodes.
template <class Decoder>
auto decodeAll(Decoder& decoder, const Lengths& lengths) {
    std::vector<typename decltype(decoder.feed(0))::value_type> results;
    for (auto length : lengths) {
        if (auto result = decoder.feed(length)) results.push_back(*result);
    }
    return results;
}

// AirKiss, L = SSID bytes + password bytes + 1.
Lengths airKissLeading();                                                    // 100 x 1, 2, 3, 4
Lengths airKissMagic(const std::string& ssid, const std::string& password);  // 4 values, once
Lengths airKissPrefix(const std::string& password);                          // 4 values, once
Lengths airKissSequence(const std::string& ssid, const std::string& password, std::uint8_t randomChar);  // once
// One full pass: leading part, magic x 20, prefix x 4, sequence x 10.
Lengths airKissPass(const std::string& ssid, const std::string& password, std::uint8_t randomChar);

// SmartLink 600.
std::array<std::uint8_t, 256> openSslRc4Keystream(const std::string& key);  // the legacy provider's RC4
std::vector<std::uint8_t> smartLinkPacket(int packet, const std::string& ssid, const std::string& password,
                                          std::optional<std::array<std::uint8_t, 4>> address);
std::uint8_t smartLinkSequence(int packet, std::size_t position);
// One cycle: packet 0 x 10, packet 1 x 10, packet 2 x 5, each position as a pair of lengths.
Lengths smartLinkCycle(const std::string& ssid, const std::string& password,
                       std::optional<std::array<std::uint8_t, 4>> address, const std::string& key = "Qvj");

// Multicast frames and their addresses (host order).
inline const std::array<std::uint8_t, 6> kAnyDevice{0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
std::string pmk(const std::string& password, const std::string& ssid);
// `pmkOverride`: carry this in place of the password's own PMK.
std::string elianV1Frame(const std::string& key, const std::array<std::uint8_t, 6>& target, std::uint8_t authMode,
                         const std::string& ssid, const std::string& password,
                         std::optional<std::string> pmkOverride = std::nullopt);
std::string elianV2Frame(const std::string& key, const std::array<std::uint8_t, 6>& target,
                         std::optional<std::uint8_t> authMode, const std::string& ssid, const std::string& password,
                         const std::string& custom = "", std::optional<std::string> pmkOverride = std::nullopt);
std::vector<std::uint32_t> elianControlAddresses(const std::array<std::uint8_t, 6>& target);
std::vector<std::uint32_t> elianDataAddresses(const std::string& frame);
std::uint32_t ipv4(int a, int b, int c, int d);

}  // namespace provisioningtest
