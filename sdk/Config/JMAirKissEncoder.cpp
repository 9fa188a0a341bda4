/*
 * Builds the AirKiss list of datagram lengths. The static builders each return one pass of a part
 * (leading, magic, prefix, sequence), repeat() multiplies it, and the create methods assemble the
 * passes into mEncodedDatas and return a copy. The random character is drawn into mRandomChar
 * before any sequence is built from it, so randomChar() afterwards names the byte placed between
 * the password and the SSID. Magic and prefix values stay below 0x80, sequence headers lie in 0x80
 * to 0xFF, and data bytes lie in 0x100 to 0x1FF, so each kind of value keeps its own range.
 */
#include "sdk/Config/JMAirKissEncoder.h"

#include <random>

namespace {

// Appends `part` to `out` `times` times; a count of 0 or less appends nothing.
void repeat(std::vector<uint16_t>& out, const std::vector<uint16_t>& part, int times) {
    for (int i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
}

}  // namespace

uint8_t JMAirKissEncoder::CRC8(const uint8_t* data, size_t length) {
    uint8_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        // Bitwise reflected CRC: each byte is XORed in, then shifted right eight times, XORing
        // 0x8C whenever the dropped bit was 1; for example the single byte 0x01 gives 0x5E.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint8_t>((crc >> 1) ^ 0x8C) : crc >> 1;
    }
    return crc;
}

std::vector<uint16_t> JMAirKissEncoder::leadingPart() {
    std::vector<uint16_t> out;
    // 100 passes of 1, 2, 3, 4 give 400 lengths.
    repeat(out, {1, 2, 3, 4}, kLeadingRepeats);
    return out;
}

std::vector<uint16_t> JMAirKissEncoder::magicCode(const std::string& ssid, const std::string& password) {
    // Kept to 8 bits, so sizes count modulo 256. For example SSID "ab" and password "1234" give 7,
    // sent as 8 (high nibble 0 replaced), 0x17, then the two CRC nibbles.
    uint8_t total = static_cast<uint8_t>(ssid.size() + password.size() + 1);
    uint8_t crc = CRC8(reinterpret_cast<const uint8_t*>(ssid.data()), ssid.size());
    uint16_t high = total >> 4;
    // A datagram of no bytes would never be seen.
    if (high == 0) high = 8;
    return {high, static_cast<uint16_t>(0x10 | (total & 0x0F)), static_cast<uint16_t>(0x20 | (crc >> 4)),
            static_cast<uint16_t>(0x30 | (crc & 0x0F))};
}

std::vector<uint16_t> JMAirKissEncoder::prefixCode(const std::string& password) {
    uint8_t length = static_cast<uint8_t>(password.size());
    // The CRC covers only the one length byte, so the device can check m on its own.
    uint8_t crc = CRC8(&length, 1);
    return {static_cast<uint16_t>(0x40 | (length >> 4)), static_cast<uint16_t>(0x50 | (length & 0x0F)),
            static_cast<uint16_t>(0x60 | (crc >> 4)), static_cast<uint16_t>(0x70 | (crc & 0x0F))};
}

std::vector<uint16_t> JMAirKissEncoder::sequence(const std::string& ssid, const std::string& password,
                                                 uint8_t randomChar) {
    // The order is password, random character, SSID; the random character is always present, so
    // there is at least one block.
    std::vector<uint8_t> data(password.begin(), password.end());
    data.push_back(randomChar);
    data.insert(data.end(), ssid.begin(), ssid.end());
    std::vector<uint16_t> out;
    // Blocks of 4 bytes, with a shorter last block. For example 7 data bytes give block 0 with 4
    // bytes and block 1 with 3, which is 6 + 5 = 11 lengths.
    for (size_t start = 0, index = 0; start < data.size(); start += 4, ++index) {
        uint8_t i = static_cast<uint8_t>(index);
        // The block CRC covers the index byte followed by the block's bytes.
        std::vector<uint8_t> checked{i};
        size_t end = std::min(start + 4, data.size());
        checked.insert(checked.end(), data.begin() + static_cast<long>(start), data.begin() + static_cast<long>(end));
        out.push_back(static_cast<uint8_t>(CRC8(checked) | 0x80));
        out.push_back(static_cast<uint8_t>(i | 0x80));
        // Each data byte gets 0x100 added, which keeps it above every header value.
        for (size_t k = start; k < end; ++k) out.push_back(static_cast<uint16_t>(data[k] | 0x100));
    }
    return out;
}

void JMAirKissEncoder::drawRandomChar() {
    static thread_local std::mt19937 generator{std::random_device{}()};
    // Modulo 126 plus 1 keeps the character in 1 to 126; for example a draw of 127 gives 2.
    mRandomChar = static_cast<uint8_t>(generator() % 126 + 1);
}

void JMAirKissEncoder::appendMagicPrefixSequence(const std::string& ssid, const std::string& password) {
    repeat(mEncodedDatas, magicCode(ssid, password), kMagicRepeats);
    repeat(mEncodedDatas, prefixCode(password), kPrefixRepeats);
    repeat(mEncodedDatas, sequence(ssid, password, mRandomChar), kSequenceRepeats);
}

std::vector<uint16_t> JMAirKissEncoder::createAirKissEncorderWithSSID(const std::string& ssid,
                                                                      const std::string& password) {
    // A new character on every full list, drawn before the sequence is built from it.
    drawRandomChar();
    mEncodedDatas = leadingPart();
    appendMagicPrefixSequence(ssid, password);
    return mEncodedDatas;
}

std::vector<uint16_t> JMAirKissEncoder::createMagicCodeEncorderWithSSID(const std::string& ssid,
                                                                        const std::string& password) {
    // Whichever partial call runs first draws the character; later partial calls keep it, so
    // repeated magic-code lists carry the same character.
    if (!randomCharFlag) {
        drawRandomChar();
        randomCharFlag = true;
    }
    // Cleared first, so the result holds only magic, prefix and sequence passes: 80 + 16 lengths
    // plus 10 sequence passes.
    mEncodedDatas.clear();
    appendMagicPrefixSequence(ssid, password);
    return mEncodedDatas;
}

std::vector<uint16_t> JMAirKissEncoder::createLeadingPartEncorder() {
    if (!randomCharFlag) {
        drawRandomChar();
        randomCharFlag = true;
    }
    mEncodedDatas = leadingPart();
    return mEncodedDatas;
}
