#pragma once
// AirKiss: the network's name and password carried by the lengths of broadcast datagrams. The
// encoder turns them into the list of lengths; JMAirKissConnection sends them.
//
//   leading part  100 x (1, 2, 3, 4)
//   magic code    total length L = SSID + password + 1 (UTF-8 bytes, modulo 256) and the
//                 CRC-8/MAXIM of the SSID: high nibble of L (8 for 0), 0x10 | low nibble,
//                 0x20 | high nibble of the CRC, 0x30 | low nibble; 20 times
//   prefix code   password length m: 0x40 | high, 0x50 | low, 0x60 | high and 0x70 | low nibble of
//                 CRC8(m); 4 times
//   sequence      the data password, random character, SSID in blocks of 4 bytes; block i:
//                 CRC8(i, block) | 0x80, i | 0x80, each byte | 0x100; 10 times
//
// Lengths count UTF-8 bytes (for a name or password outside ASCII the characters would not match
// what is sent). The random character (1 to 126) is what the device echoes back.
// Not thread-safe: one owner uses it.
#include <cstdint>
#include <string>
#include <vector>

class JMAirKissEncoder {
public:
    static constexpr int kLeadingRepeats = 100;
    static constexpr int kMagicRepeats = 20;
    static constexpr int kPrefixRepeats = 4;
    static constexpr int kSequenceRepeats = 10;

    // The whole list, with a new random character.
    std::vector<uint16_t> createAirKissEncorderWithSSID(const std::string& ssid, const std::string& password);
    // Magic code, prefix code and sequence part (the random character is drawn once per encoder).
    std::vector<uint16_t> createMagicCodeEncorderWithSSID(const std::string& ssid, const std::string& password);
    std::vector<uint16_t> createLeadingPartEncorder();
    uint8_t randomChar() const { return mRandomChar; }

    // CRC-8/MAXIM (reflected, polynomial 0x8C, start 0); 0 for no bytes.
    static uint8_t CRC8(const uint8_t* data, size_t length);
    static uint8_t CRC8(const std::vector<uint8_t>& data) { return CRC8(data.data(), data.size()); }

    // The parts, for a given random character.
    static std::vector<uint16_t> leadingPart();
    static std::vector<uint16_t> magicCode(const std::string& ssid, const std::string& password);
    static std::vector<uint16_t> prefixCode(const std::string& password);
    static std::vector<uint16_t> sequence(const std::string& ssid, const std::string& password, uint8_t randomChar);

private:
    void drawRandomChar();
    void appendMagicPrefixSequence(const std::string& ssid, const std::string& password);

    std::vector<uint16_t> mEncodedDatas;
    uint8_t mRandomChar = 1;
    bool randomCharFlag = false;
};
