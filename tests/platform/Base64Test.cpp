// Base64 against the RFC 4648 test vectors, and refusal of malformed text.
#include <string>

#include <gtest/gtest.h>

#include "platform/Base64.h"

namespace {

TEST(Base64, MatchesTheStandardVectorsBothWays) {
    // Each pair is checked in both directions. The last input holds a NUL and high bytes, so its
    // string is built with an explicit length of 3 instead of stopping at the NUL.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x00\xff\xfe", 3), "AP/+"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(platform::Base64::encode(bytes), text);
        EXPECT_EQ(platform::Base64::decode(text), bytes) << text;
    }
}

TEST(Base64, MalformedTextIsRefused) {
    // Too little padding, a character outside the alphabet, too much padding, text after padding,
    // padding inside a quad and a space must each give no value.
    for (const char* text : {"Zg=", "Zm9v!A==", "Z===", "Zg==Zg==", "Zm=v", "Zm 9v"}) {
        EXPECT_FALSE(platform::Base64::decode(text).has_value()) << text;
    }
}

}  // namespace
