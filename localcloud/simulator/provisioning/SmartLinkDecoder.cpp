/*
 * Rebuilds SmartLink packets from datagram lengths. feed pairs each sequence length with the data
 * length after it, and takePosition extends or restarts a run of unmasked bytes. packetEnd then
 * decides when a run is a full packet 0, 1 or 2. Packet 1's lengths and phone address wait in
 * members until a packet 2 of matching size completes, and a result clears them.
 */
#include "localcloud/simulator/provisioning/SmartLinkDecoder.h"

#include "localcloud/simulator/provisioning/Crc8.h"

namespace localcloud {

namespace {
// Sequence lengths are 257 to 512 and data lengths are 1 to 256, so the two kinds never overlap.
constexpr std::size_t kSequenceOffset = 257;
constexpr std::size_t kDataOffset = 1;

// A packet followed by its CRC checks to zero.
bool checks(const std::vector<std::uint8_t>& packet) { return crc8Msb(packet) == 0; }
}  // namespace

SmartLinkDecoder::SmartLinkDecoder(std::string_view key) : keystream_(rc4Keystream(key)) {}

std::uint8_t SmartLinkDecoder::sequenceByte(int packet, std::size_t position) {
    switch (packet) {
    case 0: return static_cast<std::uint8_t>(position);
    // Example: position 3 of packet 1 carries 7. Packet 2's position 64 gives 4 × 64 + 2 = 258,
    // which wraps to 2, the same as its position 0.
    case 1: return static_cast<std::uint8_t>(2 * position + 1);
    default: return static_cast<std::uint8_t>(4 * position + 2);
    }
}

std::optional<SmartLinkResult> SmartLinkDecoder::feed(std::size_t length) {
    if (length >= kSequenceOffset && length < kSequenceOffset + 256) {
        // Kept until the next length arrives; another sequence length in between replaces it.
        pendingSequence_ = static_cast<std::uint8_t>((length - kSequenceOffset) ^ keystream_[0]);
        return std::nullopt;
    }
    auto sequence = pendingSequence_;
    // Cleared here, so each data length uses at most one sequence length, and a data length with
    // none is dropped.
    pendingSequence_.reset();
    if (!sequence || length < kDataOffset || length >= kDataOffset + 256) return std::nullopt;
    return takePosition(*sequence, static_cast<std::uint8_t>(length - kDataOffset));
}

std::optional<SmartLinkResult> SmartLinkDecoder::takePosition(std::uint8_t sequence, std::uint8_t maskedData) {
    // A run grows only when the sequence byte is the one expected next for the current packet, and
    // never beyond 256 positions.
    bool follows = packet_ >= 0 && run_.size() < keystream_.size() && sequence == sequenceByte(packet_, run_.size());
    if (!follows) {
        run_.clear();
        // Sequence bytes 0, 1 and 2 open packets 0, 1 and 2; a run cannot begin anywhere else.
        packet_ = sequence <= 2 ? sequence : -1;
        if (packet_ < 0) return std::nullopt;
    }
    // run_.size() before the push is this byte's position, so it picks the matching keystream
    // byte.
    run_.push_back(static_cast<std::uint8_t>(maskedData ^ keystream_[run_.size()]));
    return packetEnd();
}

std::optional<SmartLinkResult> SmartLinkDecoder::packetEnd() {
    if (packet_ == 0 && run_.size() == 4) {
        markerSeen_ = markerSeen_ || (checks(run_) && run_[0] == 'i' && run_[1] == 'o' && run_[2] == 't');
        packet_ = -1;
    } else if (packet_ == 1 && run_.size() == 3 && checks(run_)) {
        // Without an address packet 1 ends here; with one, the same run goes on to 7 bytes.
        lengths_ = {run_[0], run_[1]};
        phoneAddress_.reset();
    } else if (packet_ == 1 && run_.size() == 7) {
        if (checks(run_)) {
            lengths_ = {run_[0], run_[1]};
            phoneAddress_ = {run_[2], run_[3], run_[4], run_[5]};
        }
        packet_ = -1;
    } else if (packet_ == 2 && lengths_ && run_.size() == std::size_t{(*lengths_)[0]} + (*lengths_)[1] + 1) {
        packet_ = -1;
        if (!checks(run_)) return std::nullopt;
        auto ssidEnd = run_.begin() + (*lengths_)[0];
        // The password stops one byte short of the end, leaving out the CRC.
        SmartLinkResult result{std::string(run_.begin(), ssidEnd), std::string(ssidEnd, run_.end() - 1), phoneAddress_};
        lengths_.reset();
        phoneAddress_.reset();
        return result;
    } else if (run_.size() == keystream_.size()) {
        packet_ = -1;
    }
    return std::nullopt;
}

}  // namespace localcloud
