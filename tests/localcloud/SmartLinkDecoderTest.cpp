/*
 * Tests a decoder that is fed datagram lengths one at a time and recovers a network name, password
 * and optional phone address from them. The provisioningtest helpers build the input:
 * smartLinkPacket gives a packet's plain bytes, smartLinkCycle turns a whole cycle into encoded
 * lengths, and decodeAll feeds a stream to a decoder and collects what it reports. The cases check
 * the helper's encoding against the decoder's own sequence bytes, then decoding with a matching or
 * a different key, across the sequence wrap, with lost lengths, bad CRCs, AirKiss lengths around
 * the cycle and random noise.
 */
#include <gtest/gtest.h>

#include <random>

#include "localcloud/simulator/provisioning/Crc8.h"
#include "localcloud/simulator/provisioning/SmartLinkDecoder.h"
#include "tests/support/ProvisioningFrames.h"

using localcloud::SmartLinkDecoder;
using localcloud::SmartLinkResult;
using provisioningtest::decodeAll;
using provisioningtest::joined;
using provisioningtest::Lengths;

namespace {

TEST(SmartLinkDecoder, HandBuiltCycleHasTheProtocolsFigures) {
    using namespace provisioningtest;
    const std::array<std::uint8_t, 4> address{192, 168, 1, 23};
    auto packet = smartLinkPacket(1, "abcdef", "12345678", address);
    // Packet 1 holds the SSID length 6, the password length 8 and the four address bytes, then one
    // trailing byte that the comparison leaves out; without an address it drops to 3 bytes.
    ASSERT_EQ(packet.size(), 7u);
    EXPECT_EQ(std::vector<std::uint8_t>(packet.begin(), packet.end() - 1),
              (std::vector<std::uint8_t>{6, 8, 192, 168, 1, 23}));
    EXPECT_EQ(smartLinkPacket(1, "abcdef", "12345678", std::nullopt).size(), 3u);
    // Sequence bytes of packet 2 wrap after position 63; the decoder agrees.
    for (auto [position, sequence] : {std::pair{0, 2}, {1, 6}, {63, 254}, {64, 2}}) {
        // The helper and the decoder must agree on every sequence byte, or the built streams would
        // not decode.
        EXPECT_EQ(smartLinkSequence(2, position), sequence);
        EXPECT_EQ(SmartLinkDecoder::sequenceByte(2, position), sequence);
    }
    EXPECT_EQ(SmartLinkDecoder::sequenceByte(1, 3), 7);
    EXPECT_EQ(SmartLinkDecoder::sequenceByte(0, 3), 3);
    // A data byte equal to its keystream byte travels as exactly one character after 257 + Q.
    auto keystream = openSslRc4Keystream("Qvj");
    auto cycle = smartLinkCycle("a", "", std::nullopt);
    // The first pair carries sequence 0 offset by 257 and a data byte offset by 1, each XORed with
    // the first keystream byte.
    EXPECT_EQ(cycle[0], (0u ^ keystream[0]) + 257u);
    EXPECT_EQ(cycle[1], ('i' ^ keystream[0]) + 1u);
    // There are two lengths per position: a four-position packet sent ten times, packet 1 (three
    // positions without an address) sent ten times, then packet 2 with 1 + 0 + 1 positions sent
    // five times, which gives 2 × 80 = 160.
    EXPECT_EQ(cycle.size(), 2u * (10 * 4 + 10 * 3 + 5 * 2));
}

TEST(SmartLinkDecoder, DecodesEveryNetwork) {
    for (const auto& network : provisioningtest::networks()) {
        for (auto address : {std::optional<std::array<std::uint8_t, 4>>{},
                             std::optional<std::array<std::uint8_t, 4>>{{10, 0, 0, 7}}}) {
            SCOPED_TRACE(std::string(network.label) + (address ? " with address" : " without address"));
            SmartLinkDecoder decoder("Qvj");
            auto results =
                decodeAll(decoder, provisioningtest::smartLinkCycle(network.ssid, network.password, address));
            ASSERT_EQ(results.size(), 1u);  // once per cycle, not per repeat of packet 2
            EXPECT_EQ(results[0].ssid, network.ssid);
            EXPECT_EQ(results[0].password, network.password);
            EXPECT_EQ(results[0].phoneAddress, address);
            EXPECT_TRUE(decoder.markerSeen());
        }
    }
}

TEST(SmartLinkDecoder, ReadsPacketTwoAcrossTheSequenceWrap) {
    // 32 + 64 + 1 = 97 positions: positions 64 to 96 reuse the sequence bytes of 0 to 32.
    SmartLinkDecoder decoder("Qvj");
    auto results =
        decodeAll(decoder, provisioningtest::smartLinkCycle(std::string(32, 'S'), std::string(64, 'p'), std::nullopt));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].password, std::string(64, 'p'));
}

// A decoder built with a different key gets no result from the same cycle and never reports seeing
// the marker.
TEST(SmartLinkDecoder, AnotherKeyReadsNothing) {
    SmartLinkDecoder decoder("Key");
    EXPECT_TRUE(decodeAll(decoder, provisioningtest::smartLinkCycle("HomeNet", "secret12", std::nullopt)).empty());
    EXPECT_FALSE(decoder.markerSeen());
}

TEST(SmartLinkDecoder, ALostDatagramCostsOneRepeat) {
    auto cycle = provisioningtest::smartLinkCycle("HomeNet", "secret12", std::nullopt);
    // Packet 2 follows (4 + 3) x 10 pairs; it has 7 + 8 + 1 positions and is sent 5 times. The
    // data length of its position 3 is lost in the first `damagedRepeats` repeats.
    auto losing = [&cycle](std::size_t damagedRepeats) {
        // Packet 2 begins after 140 lengths, and each repeat is 32 lengths long; offset 7 is the
        // data length of position 3, so repeat r loses index 140 + 32r + 7, for example 147 and
        // then 179.
        const std::size_t start = 2 * (10 * 4 + 10 * 3), pairs = 2 * 16;
        Lengths out;
        for (std::size_t i = 0; i < cycle.size(); ++i) {
            bool lost = i >= start && (i - start) / pairs < damagedRepeats && (i - start) % pairs == 2 * 3 + 1;
            if (!lost) out.push_back(cycle[i]);
        }
        EXPECT_EQ(out.size(), cycle.size() - damagedRepeats);
        return out;
    };
    SmartLinkDecoder decoder("Qvj");
    // With four repeats damaged, the fifth repeat still carries position 3, so the cycle decodes;
    // with all five damaged, nothing does.
    auto results = decodeAll(decoder, losing(4));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].ssid, "HomeNet");
    SmartLinkDecoder allLost("Qvj");
    EXPECT_TRUE(decodeAll(allLost, losing(5)).empty());
}

TEST(SmartLinkDecoder, IgnoresPacketsThatDoNotCheckOut) {
    using namespace provisioningtest;
    auto keystream = openSslRc4Keystream("Qvj");
    // This builds one unrepeated pass of a packet, with the same length encoding the cycle uses.
    auto pairs = [&keystream](int packet, const std::vector<std::uint8_t>& content) {
        Lengths out;
        for (std::size_t i = 0; i < content.size(); ++i) {
            out.push_back((smartLinkSequence(packet, i) ^ keystream[0]) + 257u);
            out.push_back((content[i] ^ keystream[i]) + 1u);
        }
        return out;
    };
    auto lengths = smartLinkPacket(1, "HomeNet", "secret12", std::nullopt);
    auto credentials = smartLinkPacket(2, "HomeNet", "secret12", std::nullopt);
    auto badCrc = credentials;
    // Flipping bits in the last byte leaves the packet's content unchanged but makes its check
    // fail.
    badCrc.back() ^= 0x55;
    auto badLengths = lengths;
    badLengths.back() ^= 0x55;

    struct Case {
        const char* label;
        Lengths stream;
    } cases[] = {
        {"credentials with a wrong CRC", joined({pairs(1, lengths), pairs(2, badCrc)})},
        {"lengths with a wrong CRC", joined({pairs(1, badLengths), pairs(2, credentials)})},
        {"no lengths", pairs(2, credentials)},
    };
    for (const auto& c : cases) {
        SmartLinkDecoder decoder("Qvj");
        EXPECT_TRUE(decodeAll(decoder, c.stream).empty()) << c.label;
    }
}

TEST(SmartLinkDecoder, FindsItsPacketsAmongAirKissLengths) {
    using namespace provisioningtest;
    auto airKiss = airKissPass("HomeNet", "secret12", 9);
    // AirKiss lengths before and after the cycle must not stop it from decoding, and must not add
    // a second result.
    Lengths stream = joined({airKiss, smartLinkCycle("HomeNet", "secret12", std::nullopt), airKiss});
    SmartLinkDecoder decoder("Qvj");
    auto results = decodeAll(decoder, stream);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].password, "secret12");
}

TEST(SmartLinkDecoder, RandomLengthsDecodeToNothing) {
    // Seed 1 makes every run use the same 200000 lengths, so a failing index can be replayed.
    std::mt19937 random(1);
    std::uniform_int_distribution<std::size_t> length(0, 1500);
    SmartLinkDecoder decoder("Qvj");
    for (int i = 0; i < 200000; ++i) ASSERT_FALSE(decoder.feed(length(random))) << i;
}

}  // namespace
