/*
 * Tests the decoder that rebuilds a provisioning frame from the destination addresses and payload
 * lengths of multicast packets, fed with hand-built V1 and V2 frames from the test support.
 * sendCycling plays a sender that keeps repeating the control and data address lists. A frame must
 * come out exactly once, and a newer frame replaces an older one. Frames for another device, under
 * another key or failing their checks yield nothing, and stray traffic is ignored. The file also
 * tests MulticastSniffer::readIpv4Udp, which takes destination, port and payload length out of a
 * raw IPv4 packet.
 */
#include <gtest/gtest.h>

#include <random>

#include "localcloud/simulator/MulticastSniffer.h"
#include "localcloud/simulator/provisioning/ElianFrameDecoder.h"
#include "tests/support/ProvisioningFrames.h"

using localcloud::ElianFrameDecoder;
using localcloud::MulticastResult;
using provisioningtest::ipv4;

namespace {

// The constructor needs at least sixteen bytes of key and uses only the first sixteen.
const std::string kKey = "0123456789abcdef";
// Payload lengths that tell V1 packets from V2 packets; the decoder ignores packets of other
// lengths, such as 17.
constexpr std::size_t kV1Length = 18;
constexpr std::size_t kV2Length = 19;

// As the sender cycles: each round one control address and one data address, each list wrapping
// on its own, for `rounds` rounds.
std::vector<MulticastResult> sendCycling(ElianFrameDecoder& decoder, const std::string& frame, std::size_t length,
                                         std::size_t rounds,
                                         const std::array<std::uint8_t, 6>& target = provisioningtest::kAnyDevice) {
    auto control = provisioningtest::elianControlAddresses(target);
    auto data = provisioningtest::elianDataAddresses(frame);
    std::vector<MulticastResult> results;
    // Past the end of a list, the round index wraps: with 6 control and 13 data addresses, round
    // 13 sends control[1] and data[0].
    for (std::size_t round = 0; round < rounds; ++round) {
        // V2's first control address goes out with 18 bytes, the rest with 19.
        std::size_t controlLength = length == kV2Length && round % control.size() == 0 ? kV1Length : length;
        for (auto [address, size] : {std::pair{control[round % control.size()], controlLength},
                                     std::pair{data[round % data.size()], length}}) {
            // feed returns a result only when a whole frame has decoded and checked out, so
            // results holds one entry per decode.
            if (auto result = decoder.feed(address, size)) results.push_back(*result);
        }
    }
    return results;
}

TEST(ElianFrameDecoder, HandBuiltFramesHaveTheProtocolsFigures) {
    using namespace provisioningtest;
    EXPECT_EQ(elianControlAddresses(kAnyDevice),
              (std::vector<std::uint32_t>{ipv4(234, 18, 18, 18), ipv4(234, 19, 19, 19), ipv4(234, 20, 20, 20),
                                          ipv4(234, 21, 255, 255), ipv4(234, 22, 255, 255), ipv4(234, 23, 255, 255)}));
    // 8-byte SSID, no password: L = 8, one cipher block, 26 bytes in 13 addresses (indices 21 to 33).
    auto open = elianV1Frame(kKey, kAnyDevice, 9, "Cafe8byt", "");
    // Byte 6 carries L and byte 9 is 0 for this network with no password.
    EXPECT_EQ(open[6], 8);
    EXPECT_EQ(open[9], 0);
    auto addresses = elianDataAddresses(open);
    ASSERT_EQ(addresses.size(), 13u);
    // Bits 16 to 23 of each data address carry its index, so the last of 13 addresses starting at
    // 21 has index 21 + 12 = 33.
    EXPECT_EQ(addresses.back() >> 16 & 0xFF, 33u);
    // A 10-byte password adds 34 bytes to L.
    EXPECT_EQ(elianV1Frame(kKey, kAnyDevice, 9, "Cafe8byt", "0123456789")[6], 8 + 10 + 34);
    // V2: the checksum makes the 8-bit sum of header and cipher text 0.
    std::uint8_t sum = 0;
    // The uint8_t sum wraps modulo 256, which is the 8-bit sum the checksum must bring to 0.
    for (char c : elianV2Frame(kKey, kAnyDevice, 9, "HomeNet", "secret12")) sum += static_cast<std::uint8_t>(c);
    EXPECT_EQ(sum, 0);
}

TEST(ElianFrameDecoder, DecodesEveryNetworkInBothVersions) {
    for (const auto& network : provisioningtest::networks()) {
        SCOPED_TRACE(network.label);
        // One decoder per network reads V1 and then V2, so the V2 result also shows a new frame
        // displacing an already decoded one.
        ElianFrameDecoder decoder(kKey);
        // With an 8-byte SSID and 13 data addresses, 400 rounds send each one more than 30 times,
        // long after the frame is complete.
        auto v1 = sendCycling(
            decoder,
            provisioningtest::elianV1Frame(kKey, provisioningtest::kAnyDevice, 9, network.ssid, network.password),
            kV1Length, 400);
        ASSERT_EQ(v1.size(), 1u);  // once per frame, however often it goes round
        EXPECT_EQ(v1[0].version, 1);
        EXPECT_EQ(v1[0].ssid, network.ssid);
        EXPECT_EQ(v1[0].password, network.password);
        EXPECT_EQ(v1[0].authMode, 9);

        auto v2 = sendCycling(decoder,
                              provisioningtest::elianV2Frame(kKey, provisioningtest::kAnyDevice, 9, network.ssid,
                                                             network.password, "extra"),
                              kV2Length, 400);
        ASSERT_EQ(v2.size(), 1u);
        EXPECT_EQ(v2[0].version, 2);
        EXPECT_EQ(v2[0].ssid, network.ssid);
        EXPECT_EQ(v2[0].password, network.password);
        EXPECT_EQ(v2[0].authMode, 9);
        // custom is carried only by V2 frames, next to the SSID and password.
        EXPECT_EQ(v2[0].custom, "extra");
    }
}

TEST(ElianFrameDecoder, ANewNetworkReplacesTheOldFrame) {
    ElianFrameDecoder decoder(kKey);
    using provisioningtest::elianV1Frame;
    // 200 rounds are enough for the first frame to decode before the second network starts on the
    // same decoder.
    ASSERT_EQ(
        sendCycling(decoder, elianV1Frame(kKey, provisioningtest::kAnyDevice, 9, "First", "password1"), kV1Length, 200)
            .size(),
        1u);
    // Only the last result of the second run is checked, and it must be the new network, not the
    // old frame again.
    auto second = sendCycling(decoder, elianV1Frame(kKey, provisioningtest::kAnyDevice, 9, "Second", "password2"),
                              kV1Length, 200);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.back().ssid, "Second");
    EXPECT_EQ(second.back().password, "password2");
}

TEST(ElianFrameDecoder, TakesFramesForEveryDeviceOrItsOwnAddressOnly) {
    const std::array<std::uint8_t, 6> own{0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    const std::array<std::uint8_t, 6> other{0x02, 0x11, 0x22, 0x33, 0x44, 0x56};
    using provisioningtest::elianV1Frame;
    // A decoder given its own address takes frames aimed at that address; one aimed at an address
    // differing only in the last byte gives nothing.
    ElianFrameDecoder withAddress(kKey, own);
    EXPECT_EQ(sendCycling(withAddress, elianV1Frame(kKey, own, 9, "Mine", "password"), kV1Length, 100, own).size(), 1u);
    EXPECT_TRUE(
        sendCycling(withAddress, elianV1Frame(kKey, other, 9, "Theirs", "password"), kV1Length, 100, other).empty());
    // Without an address the decoder refuses a frame aimed at a specific device, even when the
    // address matches.
    ElianFrameDecoder withoutAddress(kKey);
    EXPECT_TRUE(
        sendCycling(withoutAddress, elianV1Frame(kKey, own, 9, "Mine", "password"), kV1Length, 100, own).empty());
}

TEST(ElianFrameDecoder, RefusesFramesThatDoNotCheckOut) {
    using namespace provisioningtest;
    auto v1 = elianV1Frame(kKey, kAnyDevice, 9, "HomeNet", "secret12");
    auto v2 = elianV2Frame(kKey, kAnyDevice, 9, "HomeNet", "secret12");
    // Returns a copy of frame with one byte raised by delta modulo 256, so a delta of 0xFF lowers
    // it by one.
    auto changed = [](std::string frame, std::size_t at, std::uint8_t delta) {
        frame[at] = static_cast<char>(static_cast<std::uint8_t>(frame[at]) + delta);
        return frame;
    };
    // A V2 frame whose checksum was fixed up after its cipher text changed: it decrypts to garbage.
    auto v2Resummed = changed(changed(v2, 20, 1), 10, 0xFF);
    // PMKs of another password in frames that are otherwise right.
    auto v1WrongPmk = elianV1Frame(kKey, kAnyDevice, 9, "HomeNet", "secret12", pmk("secret13", "HomeNet"));
    auto v2WrongPmk = elianV2Frame(kKey, kAnyDevice, 9, "HomeNet", "secret12", "", pmk("secret13", "HomeNet"));
    struct Case {
        const char* label;
        std::string frame;
        std::size_t length;
        std::string key;
    } cases[] = {
        {"V1 under another key", v1, kV1Length, "fedcba9876543210"},
        {"V2 under another key", v2, kV2Length, "fedcba9876543210"},
        {"V2 checksum off by one", changed(v2, 10, 1), kV2Length, kKey},
        {"V2 cipher text changed, checksum fixed", v2Resummed, kV2Length, kKey},
        {"V1 length field changed", changed(v1, 6, 1), kV1Length, kKey},
        {"V1 cipher text changed", changed(v1, 12, 1), kV1Length, kKey},
        {"V1 frame sent as V2", v1, kV2Length, kKey},
        {"V1 with another password's PMK", v1WrongPmk, kV1Length, kKey},
        {"V2 with another password's PMK", v2WrongPmk, kV2Length, kKey},
    };
    for (const auto& c : cases) {
        // Each case builds its own decoder with its own key, so nothing from one case carries into
        // the next.
        ElianFrameDecoder decoder(c.key);
        // 400 rounds give each broken frame every chance to pass; any result would be a false
        // decode.
        EXPECT_TRUE(sendCycling(decoder, c.frame, c.length, 400).empty()) << c.label;
    }
}

TEST(ElianFrameDecoder, NeedsASixteenByteKey) {
    EXPECT_THROW(ElianFrameDecoder("short key"), std::invalid_argument);
    // Longer keys count by their first 16 bytes.
    ElianFrameDecoder decoder(kKey + "ignored");
    auto frame = provisioningtest::elianV1Frame(kKey, provisioningtest::kAnyDevice, 9, "HomeNet", "secret12");
    EXPECT_EQ(sendCycling(decoder, frame, kV1Length, 200).size(), 1u);
}

TEST(ElianFrameDecoder, IgnoresOtherTraffic) {
    ElianFrameDecoder decoder(kKey);
    auto frame = provisioningtest::elianV1Frame(kKey, provisioningtest::kAnyDevice, 9, "HomeNet", "secret12");
    // Other groups, other lengths, sync addresses: none of them disturbs the frame being read.
    for (auto address : provisioningtest::elianDataAddresses(frame)) {
        // XOR on the first octet turns 234 into 235, a group outside the decoder's range.
        EXPECT_FALSE(decoder.feed(address ^ 0x01000000, kV1Length));  // 235.x
        EXPECT_FALSE(decoder.feed(address, 17));
        EXPECT_FALSE(decoder.feed(ipv4(234, 19, 19, 19), kV1Length));
    }
    // After the noise, a clean cycling send still decodes the frame exactly once.
    EXPECT_EQ(sendCycling(decoder, frame, kV1Length, 200).size(), 1u);
}

// Builds a minimal IPv4 packet holding a UDP header and a zero-filled payload; checksums and
// source fields are left zero.
std::vector<std::uint8_t> udpPacket(std::uint32_t destination, std::uint16_t port, std::size_t payload,
                                    std::uint16_t fragmentField = 0) {
    // 20 bytes of IPv4 header without options plus 8 of UDP header, so an 18-byte payload makes 46
    // bytes.
    std::size_t total = 20 + 8 + payload;
    std::vector<std::uint8_t> packet(total, 0);
    // 0x45 is version 4 with a header length of five 32-bit words.
    packet[0] = 0x45;
    packet[2] = static_cast<std::uint8_t>(total >> 8);
    packet[3] = static_cast<std::uint8_t>(total);
    // Bytes 6 and 7 hold the flags and fragment offset: 0x2000 sets more-fragments and 0x0010 is a
    // nonzero offset, and either marks a fragment.
    packet[6] = static_cast<std::uint8_t>(fragmentField >> 8);
    packet[7] = static_cast<std::uint8_t>(fragmentField);
    // TTL 1, then protocol 17, which is UDP.
    packet[8] = 1;
    packet[9] = 17;
    // The destination address goes in bytes 16 to 19, most significant octet first.
    for (int i = 0; i < 4; ++i) packet[16 + i] = static_cast<std::uint8_t>(destination >> (24 - 8 * i));
    // The UDP destination port goes in bytes 22 and 23, then the UDP length, header included, in
    // 24 and 25.
    packet[22] = static_cast<std::uint8_t>(port >> 8);
    packet[23] = static_cast<std::uint8_t>(port);
    packet[24] = static_cast<std::uint8_t>((8 + payload) >> 8);
    packet[25] = static_cast<std::uint8_t>(8 + payload);
    return packet;
}

TEST(MulticastSniffer, ReadsTheUdpDatagramOfAnIpv4Packet) {
    auto packet = udpPacket(ipv4(234, 21, 255, 255), 8888, 18);
    auto datagram = localcloud::MulticastSniffer::readIpv4Udp(packet);
    ASSERT_TRUE(datagram);
    EXPECT_EQ(datagram->destination, ipv4(234, 21, 255, 255));
    EXPECT_EQ(datagram->port, 8888);
    EXPECT_EQ(datagram->payloadLength, 18u);

    auto truncated = packet;
    // 30 of 46 bytes keeps the UDP header but cuts the payload short of its stated length.
    truncated.resize(30);
    auto tcp = packet;
    // Protocol 6 is TCP.
    tcp[9] = 6;
    auto ipv6 = packet;
    // A first nibble of 6 marks IPv6.
    ipv6[0] = 0x60;
    for (const auto& [label, bytes] : {std::pair{"fragment", udpPacket(ipv4(234, 21, 1, 2), 8888, 18, 0x2000)},
                                       std::pair{"later fragment", udpPacket(ipv4(234, 21, 1, 2), 8888, 18, 0x0010)},
                                       std::pair{"truncated", truncated}, std::pair{"TCP", tcp},
                                       std::pair{"not IPv4", ipv6}, std::pair{"empty", std::vector<std::uint8_t>{}}}) {
        EXPECT_FALSE(localcloud::MulticastSniffer::readIpv4Udp(bytes)) << label;
    }
}

TEST(ElianFrameDecoder, RandomAddressesDecodeToNothing) {
    // A fixed seed makes every run feed the same packets.
    std::mt19937 random(1);
    // Index octets from 18 to 100 cover the ranges of both control and data addresses, and lengths
    // 17 to 20 include both valid lengths.
    std::uniform_int_distribution<int> index(18, 100), octet(0, 255), length(17, 20);
    ElianFrameDecoder decoder(kKey);
    // 200000 random packets; any decode from them would mean the frame checks let noise through.
    for (int i = 0; i < 200000; ++i) {
        ASSERT_FALSE(decoder.feed(ipv4(234, index(random), octet(random), octet(random)),
                                  static_cast<std::size_t>(length(random))))
            << i;
    }
}

}  // namespace
