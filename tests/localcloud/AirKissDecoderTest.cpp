#include <gtest/gtest.h>

#include <random>

#include "localcloud/simulator/provisioning/AirKissDecoder.h"
#include "tests/support/ProvisioningFrames.h"

using localcloud::AirKissDecoder;
using localcloud::AirKissResult;
using provisioningtest::decodeAll;
using provisioningtest::joined;
using provisioningtest::Lengths;

namespace {

// The hand-built stream first matches the protocol's own figures, so that the decoder is not
// checked against a stream with the same mistake.
TEST(AirKissDecoder, HandBuiltStreamHasTheProtocolsFigures) {
    using namespace provisioningtest;
    EXPECT_EQ(airKissPass("abcdef", "12345678", 'R').size(), 726u);  // 400 + 80 + 16 + 230
    EXPECT_EQ(airKissMagic("", ""), (Lengths{8, 0x11, 0x20, 0x30}));
    auto sixteen = airKissMagic("abcdefgh", "1234567");  // L = 16
    EXPECT_EQ(sixteen[0], 1u);
    EXPECT_EQ(sixteen[1], 0x10u);
    auto five = airKissMagic("ab", "12");  // L = 5
    EXPECT_EQ(five[0], 8u);
    EXPECT_EQ(five[1], 0x15u);
    auto prefix = airKissPrefix("12345678");
    EXPECT_EQ(prefix[0], 0x40u);
    EXPECT_EQ(prefix[1], 0x58u);
    // Nine bytes of data: blocks of 4, 4 and 1, each after its two header values.
    EXPECT_EQ(airKissSequence("abcde", "123", 'R').size(), 2u + 4 + 2 + 4 + 2 + 1);
}

TEST(AirKissDecoder, DecodesEveryNetwork) {
    std::uint8_t random = 1;
    for (const auto& network : provisioningtest::networks()) {
        SCOPED_TRACE(network.label);
        random = static_cast<std::uint8_t>(random * 37 % 126 + 1);
        AirKissDecoder decoder;
        auto results = decodeAll(decoder, provisioningtest::airKissPass(network.ssid, network.password, random));
        ASSERT_EQ(results.size(), 1u);  // one per pass, not one per sequence repeat
        EXPECT_EQ(results[0].ssid, network.ssid);
        EXPECT_EQ(results[0].password, network.password);
        EXPECT_EQ(results[0].randomChar, random);
    }
}

TEST(AirKissDecoder, EmptyNetworkAndPasswordCarryTheEchoByteAlone) {
    AirKissDecoder decoder;
    auto results = decodeAll(decoder, provisioningtest::airKissPass("", "", 126));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].ssid, "");
    EXPECT_EQ(results[0].password, "");
    EXPECT_EQ(results[0].randomChar, 126);
}

TEST(AirKissDecoder, AnswersEachPassSoAMissedEchoIsRepeated) {
    AirKissDecoder decoder;
    auto pass = provisioningtest::airKissPass("HomeNet", "secret12", 42);
    EXPECT_EQ(decodeAll(decoder, joined({pass, pass})).size(), 2u);
}

TEST(AirKissDecoder, LostDatagramsOnlyCostARepeat) {
    using namespace provisioningtest;
    auto sequence = airKissSequence("HomeNet", "secret12", 42);
    Lengths damaged = sequence;
    damaged.erase(damaged.begin() + 3);  // a data byte of block 0
    damaged.erase(damaged.begin() + 8);  // a header value of block 1
    Lengths stream = joined({airKissMagic("HomeNet", "secret12"), airKissPrefix("secret12"), damaged, sequence});
    AirKissDecoder decoder;
    auto results = decodeAll(decoder, stream);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].password, "secret12");
}

TEST(AirKissDecoder, IgnoresWhatDoesNotCheckOut) {
    using namespace provisioningtest;
    const std::string ssid = "HomeNet", password = "secret12";
    auto sequence = airKissSequence(ssid, password, 42);
    struct Case {
        const char* label;
        Lengths stream;
    } cases[] = {
        // A data byte changed in every repeat: its block's CRC fails.
        {"damaged block",
         [&] {
             Lengths s = sequence;
             s[2] ^= 0x01;
             return joined({airKissMagic(ssid, password), airKissPrefix(password), s, s});
         }()},
        // Blocks that check out one by one but belong to another network name: the SSID CRC fails.
        {"other network's blocks",
         joined({airKissMagic(ssid, password), airKissPrefix(password), airKissSequence("HomeNeT", password, 42)})},
        // A prefix whose CRC does not fit: the password length stays unknown.
        {"damaged prefix",
         [&] {
             Lengths prefix = airKissPrefix(password);
             prefix[3] ^= 0x01;
             return joined({airKissMagic(ssid, password), prefix, sequence});
         }()},
        {"no magic code", joined({airKissPrefix(password), sequence, sequence})},
    };
    for (const auto& c : cases) {
        AirKissDecoder decoder;
        EXPECT_TRUE(decodeAll(decoder, c.stream).empty()) << c.label;
    }
}

TEST(AirKissDecoder, FindsItsCodesAmongSmartLinkPairs) {
    using namespace provisioningtest;
    // Mixed mode: AirKiss leading part, codes and sequence, then a whole SmartLink cycle, every 3 s.
    auto smartLink = smartLinkCycle("HomeNet", "secret12", std::nullopt);
    Lengths stream = joined({smartLink, airKissPass("HomeNet", "secret12", 7), smartLink});
    AirKissDecoder decoder;
    auto results = decodeAll(decoder, stream);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].ssid, "HomeNet");
    EXPECT_EQ(results[0].randomChar, 7);
}

TEST(AirKissDecoder, RandomLengthsDecodeToNothing) {
    std::mt19937 random(1);
    std::uniform_int_distribution<std::size_t> length(0, 1500);
    AirKissDecoder decoder;
    for (int i = 0; i < 200000; ++i) ASSERT_FALSE(decoder.feed(length(random))) << i;
}

}  // namespace
