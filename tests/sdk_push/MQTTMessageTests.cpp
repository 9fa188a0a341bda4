/*
 * Builds an MQTTMessage for each row of a payload table and compares payloadString() with the
 * expected text, which is nullopt for every row of bytes that are not valid UTF-8; a second case
 * reads each constructor argument back from the message's public fields.
 */
#include <gtest/gtest.h>

#include "sdk/MQTTKit/MQTTMessage.h"

namespace {

struct PayloadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    // Expected payloadString() result; an empty payload still yields an empty string, not nullopt.
    std::optional<std::string> text;
};

TEST(MQTTMessage, PayloadStringIsNoneUnlessTheBytesAreUTF8) {
    const std::vector<PayloadCase> cases = {
        {"empty", {}, std::string()},
        {"ascii", {'1', ',', '0'}, std::string("1,0")},
        {"two-byte", {0xC3, 0xA9}, std::string("\xC3\xA9")},
        {"chinese", {0xE6, 0x8E, 0xA8}, std::string("\xE6\x8E\xA8")},
        {"four-byte", {0xF0, 0x9F, 0x98, 0x80}, std::string("\xF0\x9F\x98\x80")},
        {"lone continuation", {0x80}, std::nullopt},
        {"truncated", {0xE6, 0x8E}, std::nullopt},
        {"overlong", {0xC0, 0xAF}, std::nullopt},
        {"surrogate", {0xED, 0xA0, 0x80}, std::nullopt},
        {"above unicode", {0xF4, 0x90, 0x80, 0x80}, std::nullopt},
        {"invalid lead", {0xFF}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Only the payload varies; topic, qos 0, not retained and mid 1 stay fixed, so a mismatch
        // comes from the bytes alone.
        MQTTMessage message("/t", c.bytes, 0, false, 1);
        // The case name is streamed so a failure shows which row broke.
        EXPECT_EQ(message.payloadString(), c.text) << c.name;
    }
}

TEST(MQTTMessage, KeepsEveryField) {
    // Arguments go in the order topic, payload, qos, retained, mid, as the checks below read them
    // back.
    MQTTMessage message("/D/S00/1/1,0", {1, 2}, 1, true, 42);
    EXPECT_EQ(message.topic, "/D/S00/1/1,0");
    EXPECT_EQ(message.payload, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(message.qos, 1u);
    EXPECT_TRUE(message.retained);
    EXPECT_EQ(message.mid, 42);
}

}  // namespace
