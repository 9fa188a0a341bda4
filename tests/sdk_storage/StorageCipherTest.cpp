// The storage cipher against answers computed with `openssl enc -aes-128-ecb -K <hex key>`.
#include <cstdlib>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "sdk/Tool/NSData+VLCategory.h"
#include "tests/support/Bytes.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::hex;

const std::string kDefaultKeyText = "pkrwmdhzn364qalcx819027bjeotmrnfkw295xupq";

struct KnownAnswer {
    const char* name;
    std::string plain;
    std::string key;
    const char* cipherHex;
};

void PrintTo(const KnownAnswer& c, std::ostream* os) { *os << c.name; }

class StorageCipherKnownAnswer : public ::testing::TestWithParam<KnownAnswer> {};

TEST_P(StorageCipherKnownAnswer, EncryptsToTheOpensslAnswerAndBack) {
    const auto& c = GetParam();
    auto encrypted = VLCategory::AES256EncryptWithKey(c.plain, c.key);
    ASSERT_TRUE(encrypted.has_value());
    EXPECT_EQ(hex(*encrypted), c.cipherHex);
    auto decrypted = VLCategory::AES256DecryptWithKey(*encrypted, c.key);
    ASSERT_TRUE(decrypted.has_value());
    EXPECT_EQ(*decrypted, c.plain);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, StorageCipherKnownAnswer,
    ::testing::Values(
        // Zero bytes still give one whole padding block.
        KnownAnswer{"Empty", "", kDefaultKeyText, "bc8b689f046dee905dcfc2f27a1ca5d5"},
        // A whole block gains a second block of padding.
        KnownAnswer{"OneBlock", "0123456789abcdef", kDefaultKeyText,
                    "f788b02f370f71b591e7a90ee5d453dbbc8b689f046dee905dcfc2f27a1ca5d5"},
        KnownAnswer{"PartBlock", "hello world", kDefaultKeyText, "288ae40bf630a41e2c80d81dbac4e740"},
        // Only the first 16 characters of the key text are key material.
        KnownAnswer{"KeyCutTo16", "hello world", "pkrwmdhzn364qalc", "288ae40bf630a41e2c80d81dbac4e740"},
        // A shorter key text is zero-padded.
        KnownAnswer{"ShortKeyZeroPadded", "hello world", "key", "ee21283ca34fc340c65234e030efccd8"},
        // The key text is read as a C string: it ends at its first NUL.
        KnownAnswer{"KeyEndsAtNul", "hello world", std::string("key\0zzzzzzzz", 12),
                    "ee21283ca34fc340c65234e030efccd8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StorageCipher, RoundTripsEveryLengthAroundTheBlockSize) {
    for (size_t length = 0; length <= 48; ++length) {
        std::string plain(length, '\0');
        for (size_t i = 0; i < length; ++i) plain[i] = static_cast<char>(i * 37 + 11);
        auto encrypted = VLCategory::AES256EncryptWithKey(plain, kDefaultKeyText);
        ASSERT_TRUE(encrypted.has_value());
        EXPECT_EQ(encrypted->size(), (length / 16 + 1) * 16) << length;
        EXPECT_EQ(VLCategory::AES256DecryptWithKey(*encrypted, kDefaultKeyText), plain) << length;
    }
}

TEST(StorageCipher, DecryptionFailuresGiveNoResult) {
    auto encrypted = *VLCategory::AES256EncryptWithKey("hello world", kDefaultKeyText);
    // Not whole blocks.
    EXPECT_FALSE(VLCategory::AES256DecryptWithKey(encrypted.substr(0, 15), kDefaultKeyText).has_value());
    EXPECT_FALSE(VLCategory::AES256DecryptWithKey("", kDefaultKeyText).has_value());
    // Sixteen zero bytes encrypted without padding (`openssl enc -nopad`): decrypts to a last byte
    // of 0, which is no valid padding.
    EXPECT_FALSE(VLCategory::AES256DecryptWithKey(
                     testsupport::text(testsupport::unhex("d3ba5259c06f78990d914d1019b8b715")), kDefaultKeyText)
                     .has_value());
}

class StorageKeySetting : public testsupport::PlatformTest {};

TEST_F(StorageKeySetting, DefaultsToTheBuiltInTextAndTheEnvironmentOverridesIt) {
    ::unsetenv("VELMORA_STORAGE_KEY");
    EXPECT_EQ(VLCategory::storageKey(), kDefaultKeyText);
    ::setenv("VELMORA_STORAGE_KEY", "another-key-text", 1);
    EXPECT_EQ(VLCategory::storageKey(), "another-key-text");
    ::unsetenv("VELMORA_STORAGE_KEY");
}

TEST_F(StorageKeySetting, StoredValuesAreBase64CipherTextThatReadsBack) {
    auto stored = VLCategory::storedValue(std::string("secret text"));
    ASSERT_TRUE(stored.is_string());
    EXPECT_EQ(stored.get<std::string>().find("secret"), std::string::npos);
    EXPECT_EQ(VLCategory::storedText(stored), "secret text");
    EXPECT_TRUE(VLCategory::storedValue(std::nullopt).is_null());
    for (const nlohmann::json& notStored : {nlohmann::json(42), nlohmann::json("%%%"), nlohmann::json("QUJD"),
                                            nlohmann::json(nullptr), nlohmann::json::object()}) {
        EXPECT_EQ(VLCategory::storedText(notStored), std::nullopt) << notStored.dump();
    }
}

}  // namespace
