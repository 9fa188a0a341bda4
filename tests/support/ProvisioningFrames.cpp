/*
 * Builds the inputs a test sends to the simulator's provisioning receivers: lists of packet
 * lengths for the length-encoded methods, and multicast frames and addresses for the elian
 * functions. The airKiss functions make the leading, magic, prefix and sequence pieces that
 * airKissPass repeats and concatenates; joined splices such lists. smartLinkCycle turns three
 * checksummed packets into lengths masked with an RC4 keystream from OpenSSL. The elian functions
 * encrypt an SSID and password with AES-128-ECB into a frame, and map a frame and a target onto
 * 234.x addresses. networks() is the shared table of names, SSIDs and passwords the tests run
 * through.
 */
#include "tests/support/ProvisioningFrames.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <stdexcept>

#include "localcloud/simulator/provisioning/Crc8.h"
#include "tests/support/Bytes.h"

namespace provisioningtest {

namespace {
// The nibbles of the lowest byte only: high(0x1F) is 1, low(0x1F) is 0xF.
std::uint8_t high(std::size_t value) { return static_cast<std::uint8_t>((value >> 4) & 0x0F); }
std::uint8_t low(std::size_t value) { return static_cast<std::uint8_t>(value & 0x0F); }
using testsupport::bytes;

// One EVP_EncryptUpdate with padding off: block ciphers need block-aligned input, which the AES
// callers get from zeroPadded. The key length is set from the key's size before the key is loaded.
std::string cipher(const char* name, const std::string& key, const std::string& plain) {
    EVP_CIPHER* type = EVP_CIPHER_fetch(nullptr, name, nullptr);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // 32 spare bytes beyond the input.
    std::string out(plain.size() + 32, '\0');
    int written = 0;
    bool ok =
        type && context && EVP_EncryptInit_ex2(context, type, nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_set_key_length(context, static_cast<int>(key.size())) == 1 &&
        EVP_CIPHER_CTX_set_padding(context, 0) == 1 &&
        EVP_EncryptInit_ex2(context, nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr, nullptr) ==
            1 &&
        EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &written,
                          reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) == 1;
    EVP_CIPHER_CTX_free(context);
    EVP_CIPHER_free(type);
    // Both objects are freed before any throw.
    if (!ok) throw std::runtime_error(std::string(name) + " is not available");
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string zeroPadded(std::string text) {
    // Rounds up to a multiple of 16 with zero bytes: 7 bytes become 16, 16 stay 16, empty stays
    // empty.
    text.resize((text.size() + 15) / 16 * 16, '\0');
    return text;
}
}  // namespace

const std::vector<Network>& networks() {
    // Built once on first call; the longest entry has a 32-byte SSID and a 64-byte password.
    static const std::vector<Network> table{
        {"ascii", "HomeNet", "secret12"},          {"utf8", "家里的网络", "pässwörd密码"},
        {"empty password", "OpenCafe", ""},        {"longest", std::string(32, 'S'), std::string(64, 'p')},
        {"punctuation", "a,b/\"c\"!", "x,y/z!\\"},
    };
    return table;
}

Lengths joined(std::initializer_list<Lengths> parts) {
    Lengths out;
    // Parts in the order given.
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Lengths airKissLeading() {
    Lengths out;
    // 400 lengths, 1 to 4 repeated 100 times.
    for (int i = 0; i < 100; ++i) out.insert(out.end(), {1, 2, 3, 4});
    return out;
}

Lengths airKissMagic(const std::string& ssid, const std::string& password) {
    // Example: "HomeNet" and "secret12" give 7 + 8 + 1 = 16, so the first two lengths are 1 and
    // 0x10.
    std::size_t total = (ssid.size() + password.size() + 1) % 256;
    std::uint8_t crc = localcloud::crc8Maxim(bytes(ssid));
    // A high nibble of 0 is sent as 8: a total of 15 gives {8, 0x1F, ...}.
    return {high(total) == 0 ? 8u : high(total), 0x10u | low(total), 0x20u | high(crc), 0x30u | low(crc)};
}

Lengths airKissPrefix(const std::string& password) {
    auto length = static_cast<std::uint8_t>(password.size());
    // The CRC covers the single length byte.
    std::uint8_t crc = localcloud::crc8Maxim({&length, 1});
    return {0x40u | high(length), 0x50u | low(length), 0x60u | high(crc), 0x70u | low(crc)};
}

Lengths airKissSequence(const std::string& ssid, const std::string& password, std::uint8_t randomChar) {
    // Password, then the random byte, then the SSID; "HomeNet" and "secret12" make 16 bytes, four
    // blocks.
    std::string data = password + static_cast<char>(randomChar) + ssid;
    Lengths out;
    for (std::size_t index = 0; index * 4 < data.size(); ++index) {
        // The last block may be shorter: 17 bytes give a fifth block of one character.
        std::string block = data.substr(index * 4, 4);
        std::vector<std::uint8_t> checked{static_cast<std::uint8_t>(index)};
        checked.insert(checked.end(), block.begin(), block.end());
        // CRC over the index byte and the block, high bit set: 0x80 to 0xFF.
        out.push_back((localcloud::crc8Maxim(checked) | 0x80u) & 0xFFu);
        out.push_back((index | 0x80u) & 0xFFu);
        // Data lengths carry bit 8, 0x100 to 0x1FF, keeping them apart from the two header
        // lengths.
        for (char c : block) out.push_back(static_cast<std::uint8_t>(c) | 0x100u);
    }
    return out;
}

Lengths airKissPass(const std::string& ssid, const std::string& password, std::uint8_t randomChar) {
    // 400 leading, 20 magic pieces (80), 4 prefixes (16), then the sequence ten times.
    Lengths out = airKissLeading();
    for (int i = 0; i < 20; ++i) {
        auto magic = airKissMagic(ssid, password);
        out.insert(out.end(), magic.begin(), magic.end());
    }
    for (int i = 0; i < 4; ++i) {
        auto prefix = airKissPrefix(password);
        out.insert(out.end(), prefix.begin(), prefix.end());
    }
    auto sequence = airKissSequence(ssid, password, randomChar);
    for (int i = 0; i < 10; ++i) out.insert(out.end(), sequence.begin(), sequence.end());
    return out;
}

std::array<std::uint8_t, 256> openSslRc4Keystream(const std::string& key) {
    // RC4 lives in the legacy provider; the default one must stay loaded beside it.
    static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    static OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
    if (legacy == nullptr || standard == nullptr) throw std::runtime_error("no legacy provider");
    // Encrypting 256 zero bytes yields the first 256 keystream bytes themselves.
    std::string stream = cipher("RC4", key, std::string(256, '\0'));
    std::array<std::uint8_t, 256> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(stream[i]);
    return out;
}

std::vector<std::uint8_t> smartLinkPacket(int packet, const std::string& ssid, const std::string& password,
                                          std::optional<std::array<std::uint8_t, 4>> address) {
    std::vector<std::uint8_t> content;
    // Packet numbers other than 0, 1 and 2 get only the checksum of empty content.
    if (packet == 0) content = bytes("iot");
    if (packet == 1) {
        content = {static_cast<std::uint8_t>(ssid.size()), static_cast<std::uint8_t>(password.size())};
        // The four address bytes follow the two lengths only when given.
        if (address) content.insert(content.end(), address->begin(), address->end());
    }
    if (packet == 2) content = bytes(ssid + password);
    content.push_back(localcloud::crc8Msb(content));
    return content;
}

std::uint8_t smartLinkSequence(int packet, std::size_t position) {
    std::size_t step[] = {1, 2, 4};
    std::size_t base[] = {0, 1, 2};
    // Packet 2 at position 3 gives 4 × 3 + 2 = 14; the cast keeps the low byte.
    return static_cast<std::uint8_t>(step[packet] * position + base[packet]);
}

Lengths smartLinkCycle(const std::string& ssid, const std::string& password,
                       std::optional<std::array<std::uint8_t, 4>> address, const std::string& key) {
    auto keystream = openSslRc4Keystream(key);
    Lengths out;
    int repeats[] = {10, 10, 5};
    for (int packet = 0; packet < 3; ++packet) {
        auto content = smartLinkPacket(packet, ssid, password, address);
        for (int r = 0; r < repeats[packet]; ++r) {
            for (std::size_t i = 0; i < content.size(); ++i) {
                // Sequence lengths lie in 257 to 512 and content lengths in 1 to 256, so the two
                // never collide; sequences are always masked with keystream[0], content with
                // keystream[i].
                out.push_back((smartLinkSequence(packet, i) ^ keystream[0]) + 257u);
                out.push_back((content[i] ^ keystream[i]) + 1u);
            }
        }
    }
    return out;
}

std::string pmk(const std::string& password, const std::string& ssid) {
    std::string out(32, '\0');
    // The WPA passphrase derivation: PBKDF2-HMAC-SHA1 with the SSID as salt, 4096 rounds, 32
    // bytes.
    PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                           reinterpret_cast<const unsigned char*>(ssid.data()), static_cast<int>(ssid.size()), 4096, 32,
                           reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

std::string elianV1Frame(const std::string& key, const std::array<std::uint8_t, 6>& target, std::uint8_t authMode,
                         const std::string& ssid, const std::string& password, std::optional<std::string> pmkOverride) {
    std::string plain = ssid + password;
    // The PMK part is added only with a password; pmkOverride replaces the derived key.
    if (!password.empty()) plain += std::string("\x01\x20", 2) + pmkOverride.value_or(pmk(password, ssid));
    std::string frame(target.begin(), target.end());
    // Plain size, auth mode and both lengths are one byte each after the six target bytes, before
    // the ciphertext.
    frame += static_cast<char>(plain.size());
    frame += static_cast<char>(authMode);
    frame += static_cast<char>(ssid.size());
    frame += static_cast<char>(password.size());
    return frame + cipher("AES-128-ECB", key.substr(0, 16), zeroPadded(plain));
}

std::string elianV2Frame(const std::string& key, const std::array<std::uint8_t, 6>& target,
                         std::optional<std::uint8_t> authMode, const std::string& ssid, const std::string& password,
                         const std::string& custom, std::optional<std::string> pmkOverride) {
    std::string tlv;
    // Each element is type, one length byte, value.
    auto element = [&tlv](std::uint8_t type, const std::string& value) {
        tlv += static_cast<char>(type);
        tlv += static_cast<char>(value.size());
        tlv += value;
    };
    if (authMode) element(0x01, std::string(1, static_cast<char>(*authMode)));
    if (!ssid.empty()) element(0x02, ssid);
    if (!password.empty()) {
        element(0x03, password);
        element(0x05, pmkOverride.value_or(pmk(password, ssid)));
    }
    if (!custom.empty()) element(0x7F, custom);
    std::string encrypted = cipher("AES-128-ECB", key.substr(0, 16), zeroPadded(tlv));
    std::string frame(target.begin(), target.end());
    frame += std::string("\x04\x00\x0c", 3);
    frame += static_cast<char>(encrypted.size());
    frame += std::string("\x00\x00", 2);
    frame += encrypted;
    // frame[10] is still zero while summed; setting it to the negated sum makes all frame bytes
    // add up to 0 modulo 256.
    std::uint8_t sum = 0;
    for (char c : frame) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    frame[10] = static_cast<char>(-sum);
    return frame;
}

std::uint32_t ipv4(int a, int b, int c, int d) {
    // a ends up in the top byte: ipv4(234, 18, 18, 18) is 0xEA121212.
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(b) << 16 |
           static_cast<std::uint32_t>(c) << 8 | static_cast<std::uint32_t>(d);
}

std::vector<std::uint32_t> elianControlAddresses(const std::array<std::uint8_t, 6>& target) {
    // Three fixed addresses, then the six target bytes two per address.
    return {ipv4(234, 18, 18, 18),
            ipv4(234, 19, 19, 19),
            ipv4(234, 20, 20, 20),
            ipv4(234, 21, target[0], target[1]),
            ipv4(234, 22, target[2], target[3]),
            ipv4(234, 23, target[4], target[5])};
}

std::vector<std::uint32_t> elianDataAddresses(const std::string& frame) {
    std::vector<std::uint32_t> out;
    // One address per two frame bytes, second octet 21 + k; an odd last byte is paired with 0, so
    // a 5-byte frame gives three addresses.
    for (std::size_t k = 0; 2 * k < frame.size(); ++k) {
        int second = 2 * k + 1 < frame.size() ? static_cast<std::uint8_t>(frame[2 * k + 1]) : 0;
        out.push_back(ipv4(234, static_cast<int>(21 + k), static_cast<std::uint8_t>(frame[2 * k]), second));
    }
    return out;
}

}  // namespace provisioningtest
