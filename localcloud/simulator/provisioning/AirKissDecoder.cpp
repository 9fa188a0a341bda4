/*
 * Decodes AirKiss credentials from datagram lengths. Each length shifts a four-value window that
 * readCodes scans for the magic and prefix codes. The same length goes to readSequence, which
 * gathers header bytes and data bytes into blocks. endBlock checks a finished block and stores it
 * by index, and assemble joins the stored blocks once both codes are known. A success clears all
 * state through startOver.
 */
#include "localcloud/simulator/provisioning/AirKissDecoder.h"

#include "localcloud/simulator/provisioning/Crc8.h"

namespace localcloud {

namespace {
constexpr std::size_t kBlockBytes = 4;

// Tests the high nibble: 0x25 is in group 2, while values above 0xFF fall outside groups 0 to 15.
bool inGroup(std::size_t value, std::size_t group) { return value >> 4 == group; }
std::uint8_t nibble(std::size_t value) { return static_cast<std::uint8_t>(value & 0x0F); }
std::uint8_t joined(std::size_t high, std::size_t low) {
    return static_cast<std::uint8_t>(nibble(high) << 4 | nibble(low));
}
}  // namespace

std::optional<AirKissResult> AirKissDecoder::feed(std::size_t length) {
    for (std::size_t i = 0; i + 1 < window_.size(); ++i) window_[i] = window_[i + 1];
    window_.back() = length;
    // Codes are sought only once four lengths have arrived, so the zero-filled window is never
    // read as a code.
    if (++seen_ >= window_.size()) readCodes();
    return readSequence(length);
}

void AirKissDecoder::readCodes() {
    const auto& w = window_;
    // Example: lengths 0x08, 0x1A, 0x23, 0x3C give total length 0x0A, that is 10, and SSID CRC
    // 0x3C.
    if (w[0] >= 1 && w[0] <= 0x0F && inGroup(w[1], 1) && inGroup(w[2], 2) && inGroup(w[3], 3)) {
        // A high nibble of 0 travels as 8: a datagram of no bytes would not be seen.
        auto total = static_cast<std::uint8_t>((w[0] == 8 ? 0 : nibble(w[0])) << 4 | nibble(w[1]));
        std::uint8_t crc = joined(w[2], w[3]);
        if (totalLength_ != total || ssidCrc_ != crc) {
            // Another network or another phone: blocks of the old one must not be mixed in.
            blocks_.clear();
            totalLength_ = total;
            ssidCrc_ = crc;
        }
    } else if (inGroup(w[0], 4) && inGroup(w[1], 5) && inGroup(w[2], 6) && inGroup(w[3], 7)) {
        std::uint8_t length = joined(w[0], w[1]);
        // A prefix whose CRC does not match its length byte is ignored, keeping any earlier
        // password length.
        if (crc8Maxim({&length, 1}) == joined(w[2], w[3])) passwordLength_ = length;
    }
}

std::optional<AirKissResult> AirKissDecoder::readSequence(std::size_t value) {
    // A value from 0x80 to 0xFF is a header byte. The first is the block CRC; a second one that
    // follows before any data byte is the index. Any other header byte closes the current block
    // and starts a new header.
    if (value >= 0x80 && value <= 0xFF) {
        if (header_.size() == 1 && blockBytes_.empty()) {
            header_.push_back(static_cast<std::uint8_t>(value));
            return std::nullopt;
        }
        auto result = endBlock();
        header_.assign(1, static_cast<std::uint8_t>(value));
        return result;
    }
    // Data bytes count only after both header bytes, and at most four per block; anything else
    // falls through to the reset below.
    if (value >= 0x100 && value <= 0x1FF && header_.size() == 2 && blockBytes_.size() < kBlockBytes) {
        blockBytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
        auto expected = blockSize(header_[1] & 0x7F);
        // The last block is short: it ends where the next header or another code begins, or as
        // soon as it holds what the total length leaves for it.
        if (blockBytes_.size() == kBlockBytes || (expected && blockBytes_.size() == *expected)) return endBlock();
        return std::nullopt;
    }
    // Any other value, such as a code or unrelated traffic, closes the current block and clears
    // the header.
    auto result = endBlock();
    header_.clear();
    blockBytes_.clear();
    return result;
}

std::optional<AirKissResult> AirKissDecoder::endBlock() {
    std::optional<AirKissResult> result;
    if (header_.size() == 2 && !blockBytes_.empty()) {
        std::size_t index = header_[1] & 0x7F;
        std::vector<std::uint8_t> checked{static_cast<std::uint8_t>(index)};
        checked.insert(checked.end(), blockBytes_.begin(), blockBytes_.end());
        auto expected = blockSize(index);
        // Until the magic code is known, any block size up to four is accepted.
        bool sizeFits = expected ? *expected == blockBytes_.size() : true;
        // The CRC covers the index byte followed by the block bytes; the header carries it with
        // the top bit set.
        if (sizeFits && (crc8Maxim(checked) | 0x80) == header_[0]) {
            // A block received again replaces the earlier copy.
            blocks_[index] = blockBytes_;
            result = assemble();
        }
    }
    header_.clear();
    blockBytes_.clear();
    return result;
}

std::optional<std::size_t> AirKissDecoder::blockSize(std::size_t index) const {
    if (!totalLength_) return std::nullopt;
    std::size_t total = *totalLength_;
    // Example: total 10 gives three blocks of 4, 4 and 2 bytes, so index 2 expects 2 and index 3
    // expects 0.
    std::size_t count = (total + kBlockBytes - 1) / kBlockBytes;
    if (index >= count) return 0;  // no such block: nothing fits
    return index + 1 == count && total % kBlockBytes != 0 ? total % kBlockBytes : kBlockBytes;
}

std::optional<AirKissResult> AirKissDecoder::assemble() {
    // Both codes are needed, and a total of 0 leaves nothing to assemble.
    if (!totalLength_ || !passwordLength_ || *totalLength_ == 0) return std::nullopt;
    std::size_t total = *totalLength_;
    std::vector<std::uint8_t> data;
    // Blocks are taken in index order from 0 until total bytes are gathered; a gap means the
    // sequence is not complete yet.
    for (std::size_t index = 0; data.size() < total; ++index) {
        auto block = blocks_.find(index);
        if (block == blocks_.end()) return std::nullopt;
        data.insert(data.end(), block->second.begin(), block->second.end());
    }
    std::size_t passwordLength = *passwordLength_;
    // The echo byte follows the password, so the password must be shorter than the total. Example:
    // total 10 and password length 4 give password bytes 0-3, echo byte 4 and SSID bytes 5-9.
    if (passwordLength >= total) return std::nullopt;
    std::vector<std::uint8_t> ssid(data.begin() + static_cast<std::ptrdiff_t>(passwordLength) + 1, data.end());
    std::uint8_t echo = data[passwordLength];
    if (crc8Maxim(ssid) != ssidCrc_ || echo == 0) {
        // Every block passed its own check, yet they do not belong together: collect afresh.
        blocks_.clear();
        return std::nullopt;
    }
    AirKissResult result{std::string(ssid.begin(), ssid.end()),
                         std::string(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(passwordLength)), echo};
    startOver();
    return result;
}

void AirKissDecoder::startOver() {
    totalLength_.reset();
    passwordLength_.reset();
    ssidCrc_ = 0;
    blocks_.clear();
    header_.clear();
    blockBytes_.clear();
}

}  // namespace localcloud
