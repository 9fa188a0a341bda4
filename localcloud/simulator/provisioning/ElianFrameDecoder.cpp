/*
 * Rebuilds multicast provisioning frames from destination addresses. Each address in the group
 * carries a slot index and two frame bytes, and the payload length decides which of two frame
 * versions the pair belongs to. feed stores the pair; whenever a slot changes, completeV1 or
 * completeV2 checks whether all the slots the header calls for are filled. A complete frame is
 * then checked and decrypted with AES-128 in ECB mode by readV1 or readV2. Each version remembers
 * the last bytes it reported, and the PMK derived from the last password and SSID is cached.
 */
#include "localcloud/simulator/provisioning/ElianFrameDecoder.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "localcloud/simulator/provisioning/WifiPmk.h"

namespace localcloud {

namespace {
constexpr std::uint8_t kGroupOctet = 234;
constexpr std::size_t kFirstDataIndex = 21;
constexpr std::size_t kV1PayloadLength = 18;
constexpr std::size_t kV2PayloadLength = 19;
constexpr std::size_t kV1HeaderBytes = 10;
constexpr std::size_t kV2HeaderBytes = 12;
constexpr std::size_t kBlockBytes = 16;
constexpr std::size_t kMaxSsid = 32;
constexpr std::size_t kMaxPassword = 64;
constexpr std::size_t kPmkBytes = 32;

enum Tlv : std::uint8_t { kAuthMode = 0x01, kSsid = 0x02, kPassword = 0x03, kPmk = 0x05, kCustom = 0x7F };

std::uint8_t byteAt(std::string_view text, std::size_t index) { return static_cast<std::uint8_t>(text[index]); }

bool allZero(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '\0'; });
}
}  // namespace

ElianFrameDecoder::ElianFrameDecoder(std::string_view key, std::optional<HardwareAddress> ownAddress)
    : ownAddress_(ownAddress) {
    // Only the first 16 bytes of the key are kept; a longer key is cut rather than refused.
    if (key.size() < kKeyBytes) throw std::invalid_argument("the multicast key needs 16 bytes");
    key_ = std::string(key.substr(0, kKeyBytes));
}

std::optional<MulticastResult> ElianFrameDecoder::feed(std::uint32_t destination, std::size_t payloadLength) {
    // The top octet must be the group octet; the next octet is the slot index and the low two
    // octets are the data pair.
    if (destination >> 24 != kGroupOctet) return std::nullopt;
    std::size_t index = (destination >> 16) & 0xFF;
    if (index < kFirstDataIndex) return std::nullopt;  // sync addresses carry nothing
    bool v1 = payloadLength == kV1PayloadLength;
    if (!v1 && payloadLength != kV2PayloadLength) return std::nullopt;
    Frame& frame = v1 ? v1_ : v2_;
    std::array<std::uint8_t, 2> pair{static_cast<std::uint8_t>(destination >> 8),
                                     static_cast<std::uint8_t>(destination)};
    // Example: destination 234.21.x.y fills slot 0 with x and y; index 22 fills slot 1.
    auto& slot = frame.pairs[index - kFirstDataIndex];
    if (slot != pair) {
        slot = pair;
        frame.changed = true;
    }
    // An unchanged slot means the frame was already tried with these bytes, so nothing is decoded
    // again.
    if (!frame.changed) return std::nullopt;
    auto bytes = v1 ? completeV1() : completeV2();
    if (!bytes) return std::nullopt;
    // changed is cleared only once the frame is complete, so an incomplete frame is tried again on
    // later pairs.
    frame.changed = false;
    // The same frame bytes are not reported twice; a frame that failed its checks is not
    // remembered, so it is read again when it completes anew.
    if (*bytes == frame.reported) return std::nullopt;
    auto result = v1 ? readV1(*bytes) : readV2(*bytes);
    if (result) frame.reported = *bytes;
    return result;
}

std::optional<std::string> ElianFrameDecoder::collect(const Frame& frame, std::size_t bytes) const {
    std::string out;
    // Each slot holds two bytes, so an odd count reads one byte too many and resize drops it; an
    // empty slot before the count is reached means the frame is incomplete. Example: 10 header
    // bytes need slots 0 to 4.
    for (std::size_t k = 0; out.size() < bytes; ++k) {
        if (k >= frame.pairs.size() || !frame.pairs[k]) return std::nullopt;
        out.push_back(static_cast<char>((*frame.pairs[k])[0]));
        out.push_back(static_cast<char>((*frame.pairs[k])[1]));
    }
    out.resize(bytes);
    return out;
}

std::optional<std::string> ElianFrameDecoder::completeV1() const {
    auto header = collect(v1_, kV1HeaderBytes);
    if (!header) return std::nullopt;
    // Byte 6 of the v1 header is the plaintext length, rounded up to whole 16-byte blocks.
    // Example: 50 plaintext bytes need 64 cipher bytes, so 74 bytes in slots 0 to 36.
    std::size_t plain = byteAt(*header, 6);
    return collect(v1_, kV1HeaderBytes + (plain + kBlockBytes - 1) / kBlockBytes * kBlockBytes);
}

std::optional<std::string> ElianFrameDecoder::completeV2() const {
    auto header = collect(v2_, kV2HeaderBytes);
    if (!header) return std::nullopt;
    // In v2, byte 9 of the header gives the cipher length directly.
    return collect(v2_, kV2HeaderBytes + byteAt(*header, 9));
}

bool ElianFrameDecoder::forThisDevice(std::string_view frame) const {
    std::string_view target = frame.substr(0, 6);
    // The first six bytes are a hardware address, and the all-ones broadcast address is accepted
    // by every device.
    if (target == std::string_view("\xff\xff\xff\xff\xff\xff", 6)) return true;
    // Without a known own address, only broadcast frames are accepted.
    return ownAddress_ && std::equal(target.begin(), target.end(), ownAddress_->begin(),
                                     [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::string ElianFrameDecoder::decrypt(std::string_view cipher) const {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string plain(cipher.size(), '\0');
    int written = 0;
    // Padding is off because the cipher text is a whole number of blocks and the plaintext carries
    // its own zero padding, so the output keeps the input size; any library failure throws.
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_128_ecb(), nullptr,
                           reinterpret_cast<const unsigned char*>(key_.data()), nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &written,
                          reinterpret_cast<const unsigned char*>(cipher.data()),
                          static_cast<int>(cipher.size())) != 1) {
        throw std::runtime_error("AES-128 decryption failed");
    }
    return plain;
}

bool ElianFrameDecoder::pmkMatches(std::string_view pmk, const std::string& password, const std::string& ssid) {
    // The PMK is derived again only when the password or SSID differs from the last pair, so
    // repeated frames with the same credentials reuse it.
    if (pmk_.empty() || password != pmkPassword_ || ssid != pmkSsid_) {
        pmk_ = wifiPmk(password, ssid);
        pmkPassword_ = password;
        pmkSsid_ = ssid;
    }
    return pmk == pmk_;
}

std::optional<MulticastResult> ElianFrameDecoder::readV1(const std::string& frame) {
    if (!forThisDevice(frame)) return std::nullopt;
    std::size_t plainLength = byteAt(frame, 6);
    std::size_t ssidLength = byteAt(frame, 8);
    std::size_t passwordLength = byteAt(frame, 9);
    // The plaintext must hold exactly the SSID, the password and, only when there is a password, a
    // two-byte marker and a 32-byte PMK. Example: SSID 6 and password 8 expect 6 + 8 + 34 = 48.
    std::size_t expected = ssidLength + passwordLength + (passwordLength > 0 ? 2 + kPmkBytes : 0);
    if (ssidLength == 0 || ssidLength > kMaxSsid || passwordLength > kMaxPassword || plainLength != expected) {
        return std::nullopt;
    }
    std::string plain = decrypt(std::string_view(frame).substr(kV1HeaderBytes));
    // Every byte after the stated length, up to the block boundary, must be zero.
    if (!allZero(std::string_view(plain).substr(plainLength))) return std::nullopt;
    MulticastResult result{1, plain.substr(0, ssidLength), plain.substr(ssidLength, passwordLength), byteAt(frame, 7),
                           ""};
    if (passwordLength > 0) {
        std::size_t marker = ssidLength + passwordLength;
        // The marker is 0x01 followed by the PMK length, and the PMK after it must equal the one
        // derived from the decoded password and SSID.
        if (byteAt(plain, marker) != 0x01 || byteAt(plain, marker + 1) != kPmkBytes ||
            !pmkMatches(std::string_view(plain).substr(marker + 2, kPmkBytes), result.password, result.ssid)) {
            return std::nullopt;
        }
    }
    return result;
}

std::optional<MulticastResult> ElianFrameDecoder::readV2(const std::string& frame) {
    if (!forThisDevice(frame)) return std::nullopt;
    std::size_t cipherLength = byteAt(frame, 9);
    // Fixed header bytes and a cipher length that is a non-zero multiple of 16 are required before
    // anything is decrypted.
    if (byteAt(frame, 6) != 0x04 || byteAt(frame, 7) != 0x00 || byteAt(frame, 8) != kV2HeaderBytes ||
        byteAt(frame, 11) != 0x00 || cipherLength == 0 || cipherLength % kBlockBytes != 0) {
        return std::nullopt;
    }
    std::uint8_t sum = 0;
    // All frame bytes, header and cipher text together, must sum to 0 modulo 256.
    for (char c : frame) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    if (sum != 0) return std::nullopt;

    std::string plain = decrypt(std::string_view(frame).substr(kV2HeaderBytes));
    MulticastResult result;
    result.version = 2;
    std::optional<std::string> pmk;
    std::size_t at = 0;
    // Elements are type, length and value; a zero byte where the next element would start ends the
    // list.
    while (at < plain.size() && plain[at] != '\0') {
        if (at + 2 > plain.size()) return std::nullopt;
        std::uint8_t type = byteAt(plain, at);
        std::size_t length = byteAt(plain, at + 1);
        if (at + 2 + length > plain.size()) return std::nullopt;
        std::string value = plain.substr(at + 2, length);
        at += 2 + length;
        switch (type) {
        case kAuthMode:
            if (length != 1) return std::nullopt;
            result.authMode = byteAt(value, 0);
            break;
        // A repeated element overwrites the earlier one.
        case kSsid: result.ssid = value; break;
        case kPassword: result.password = value; break;
        case kPmk: pmk = value; break;
        case kCustom: result.custom = value; break;
        // An unknown element type rejects the whole frame.
        default: return std::nullopt;
        }
    }
    if (!allZero(std::string_view(plain).substr(at))) return std::nullopt;  // padding only after the elements
    if (result.ssid.empty() || result.ssid.size() > kMaxSsid || result.password.size() > kMaxPassword) {
        return std::nullopt;
    }
    // A password requires a PMK element that matches the decoded credentials; a frame without a
    // password needs none.
    if (!result.password.empty() && (!pmk || !pmkMatches(*pmk, result.password, result.ssid))) return std::nullopt;
    return result;
}

}  // namespace localcloud
