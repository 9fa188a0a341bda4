// The one reading of a device's push topic, its text rules, and the status handler every control
// screen installs.
#include <gtest/gtest.h>

#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHOnlineRecord.h"
#include "app/Classes/Main/LHStatusTopic.h"
#include "tests/app/AppScreenTest.h"

namespace {

// Two device IDs that differ only in their last two characters, so a handler that matched on a
// prefix would take pushes for the wrong device.
constexpr const char* kOpen = "105B0000000000A1";
constexpr const char* kOther = "105B0000000000B2";
// A status record for the open device: the path "/<id>/S00/1/" followed by sixteen comma-separated
// fields, where the path runs into the first field.
const std::string kStatus = std::string("/") + kOpen + "/S00/1/1,3,0,0000,1,1,0,1,0,4B,0,1A,32,0,0,78";

// A text is true when, after leading blanks, a sign and zeros, the next character is Y, T (either
// case) or a digit 1–9. So "0Y" is true, while "00x" and "+0" are false.
TEST(StatusTopicRules, TrueFalseWholeNumbersAndHexadecimal) {
    const std::pair<const char*, bool> truths[] = {{"1", true},   {"0", false},   {"00", false}, {"", false},
                                                   {" 07", true}, {"-3", true},   {"+0", false}, {"Y", true},
                                                   {"y", true},   {"T", true},    {"t", true},   {"N", false},
                                                   {"0Y", true},  {"abc", false}, {"00x", false}};
    for (auto [text, value] : truths) EXPECT_EQ(LHStatusTopic::isTrue(text), value) << "'" << text << "'";
    // wholeNumber reads the leading whole number, with blanks and a sign allowed, and stops at the
    // first character that is not a digit ("3.9" gives 3). Text with no number gives 0.
    const std::pair<const char*, long long> numbers[] = {{"12abc", 12}, {"-5", -5}, {"x", 0},  {"", 0},
                                                         {" 42", 42},   {"+7", 7},  {"3.9", 3}};
    for (auto [text, value] : numbers) EXPECT_EQ(LHStatusTopic::wholeNumber(text), value) << "'" << text << "'";
    // hexNumber writes the leading hexadecimal run in decimal. A blank or a 0x/0X prefix may come
    // first, and reading stops at the first non-hex character ("1G" gives 1). No digits, or a bare
    // "0x", gives "0".
    const std::pair<const char*, const char*> hex[] = {{"4B", "75"},   {"ff", "255"},  {"0", "0"},    {"", "0"},
                                                       {"1G", "1"},    {"00A", "10"},  {"zz", "0"},   {"0078", "120"},
                                                       {"0x4B", "75"}, {"0X4b", "75"}, {" 4B", "75"}, {"0x", "0"}};
    for (auto [text, value] : hex) EXPECT_EQ(LHStatusTopic::hexNumber(text), value) << "'" << text << "'";
}

// One hexadecimal reading for every field: the timer's fields held at the most their reader shows
// (a value beyond is that most, never 0), the measured ones as reported, or none.
TEST(StatusTopicRules, HexadecimalFieldsHeldAtTheMostTheirReaderShows) {
    struct Row {
        const char* text;
        unsigned long long highest, value;
    };
    // A value past `highest`, even one too long for 64 bits, comes back as `highest`. Only a text
    // with no hex digits comes back as 0.
    const Row rows[] = {
        {"4B", 1000, 75},
        {"0x4B", 1000, 75},
        {"3E8", 1000, 1000},
        {"3E9", 1000, 1000},
        {"zz", 1000, 0},
        {"", 1000, 0},
        {"64", 100, 100},
        {"65", 100, 100},
        {"FFFFFFFF", 359999, 359999},
        {"FFFFFFFFFFFFFFFFFFFFFFFF", 359999, 359999},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(LHStatusTopic::hexValue(row.text, row.highest), row.value) << row.text;
        // hexNumber does not clamp, so it is checked only on rows whose value is neither 0 nor
        // `highest`. This also skips exact hits such as "3E8" at 1000.
        if (row.value != 0 && row.value != row.highest) {
            EXPECT_EQ(LHStatusTopic::hexNumber(row.text), std::to_string(row.value)) << row.text;
        }
    }
}

TEST(StatusTopicRules, AMeasuredValueAsReportedOrNone) {
    // No reading for empty or blank text, a sign, "0x" with no digits after it, or more than 64
    // bits. Leading zeros do not count towards that limit, so the 24-character "…FF" still reads
    // as 255.
    const std::pair<const char*, std::optional<unsigned long long>> readings[] = {
        {"0", 0},
        {"00", 0},
        {"4B", 75},
        {"0x4B", 75},
        {" 4b", 75},
        {"1G", 1},
        {"3E9", 1001},
        {"1001", 4097},
        {"FFFFFFFF", 4294967295ULL},
        {"FFFFFFFFFFFFFFFF", 18446744073709551615ULL},
        {"0000000000000000000000FF", 255},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"zz", std::nullopt},
        {"-5", std::nullopt},
        {"0x", std::nullopt},
        {"0xzz", std::nullopt},
        {"10000000000000000", std::nullopt},
        {"FFFFFFFFFFFFFFFFFFFFFFFF", std::nullopt},
    };
    for (const auto& [text, value] : readings) {
        EXPECT_EQ(LHStatusTopic::hexReading(text), value) << "'" << text << "'";
        // Wherever a reading exists, hexNumber gives the same number in decimal, up to the full 64
        // bits.
        if (value) {
            EXPECT_EQ(LHStatusTopic::hexNumber(text), std::to_string(*value)) << "'" << text << "'";
        }
    }
}

TEST(StatusTopicRules, TheTopicsParts) {
    auto status = LHStatusTopic::parse(kStatus);
    ASSERT_TRUE(status);
    // The device ID, sensor and value are the slash-separated parts of the path. The fields are
    // the comma-separated pieces of the whole topic.
    EXPECT_EQ(status->deviceID, kOpen);
    EXPECT_EQ(status->sensor, "S00");
    EXPECT_EQ(status->value, "1");
    ASSERT_EQ(status->fields.size(), 16u);
    EXPECT_EQ(status->fields[0], std::string("/") + kOpen + "/S00/1/1") << "element 0 keeps the path";
    EXPECT_EQ(status->fields[9], "4B");
    EXPECT_FALSE(status->onlineWord());

    struct Case {
        std::string topic;
        bool parsed;
        std::optional<bool> word;
    };
    // Each case gives the topic, whether it parses, and the online word expected: "0" is false,
    // "1" is true, and any other word is none. Extra path parts after the word are allowed, but a
    // path with too few parts does not parse.
    std::vector<Case> cases = {
        {std::string("/") + kOpen + "/S-1/1/0", true, false},
        {std::string("/") + kOpen + "/S-1/1/1", true, true},
        {std::string("/") + kOpen + "/S-1/1/2", true, std::nullopt},
        {std::string("/") + kOpen + "/S00/1", false, std::nullopt},
        {"105B/S-1/1/1", false, std::nullopt},
        {"", false, std::nullopt},
        {"/a/S-1/c/1/e", true, true},
        // A short path in front of the commas is short, whatever follows them.
        {std::string("/") + kOpen + "/S00,1,2,3,4,5", false, std::nullopt},
    };
    for (const auto& c : cases) {
        auto topic = LHStatusTopic::parse(c.topic);
        EXPECT_EQ(topic.has_value(), c.parsed) << c.topic;
        if (topic) {
            EXPECT_EQ(topic->onlineWord(), c.word) << c.topic;
        }
    }
}

// Puts the shared device status into a known state with the open device set, and installs the
// handler. The handler's redraw callback records how many fields each redraw received.
class StatusHandlerTest : public apptest::AppScreenTest {
protected:
    void SetUp() override {
        AppScreenTest::SetUp();
        show(std::make_shared<platform::ViewController>());
        status = LHDeviceStatus::sharedDeviceStatus();
        status->deviceID = kOpen;
        status->isOnlind = true;
        status->isOn = false;
        status->isSmartMode = false;
        status->isSleepMode = true;
        // A one-element marker, so a test can tell whether a push rewrote the record.
        status->s00Array = {"old"};
        handler = LHStatusTopic::statusHandler(
            [this](const std::vector<std::string>& fields) { redrawn.push_back(fields.size()); });
    }
    // The handler receives the topic both as text and as a command object built from the same
    // text.
    void deliver(const std::string& topic) { handler(topic, std::make_shared<VLHardwareCMD>(topic)); }
    std::shared_ptr<LHDeviceStatus> status;
    VLMqttMessageBlock handler;
    std::vector<size_t> redrawn;
};

// Field 0 gives on/off and field 4 gives smart mode. Field 1 at 0 means sleep mode, so "3" clears
// it.
TEST_F(StatusHandlerTest, AStatusRecordOfTheOpenDeviceRewritesTheRecordAndRedraws) {
    deliver(kStatus);
    EXPECT_EQ(status->s00Array.size(), 16u);
    EXPECT_TRUE(status->isOn);
    EXPECT_TRUE(status->isSmartMode);
    EXPECT_FALSE(status->isSleepMode) << "field 1 is 3";
    EXPECT_EQ(redrawn, (std::vector<size_t>{16}));
    EXPECT_FALSE(hudMessage());
    // A five-field record is accepted, while a two-field one is not (see the next test).
    deliver(std::string("/") + kOpen + "/S00/1/0,0,0,0000,0");
    EXPECT_FALSE(status->isOn);
    EXPECT_TRUE(status->isSleepMode) << "field 1 is 0";
    EXPECT_FALSE(status->isSmartMode);
}

// Every case must leave the online flag, the power flag, the marker record and the message overlay
// untouched, and must never trigger a redraw.
TEST_F(StatusHandlerTest, WhatTheHandlerLeavesAlone) {
    struct Case {
        const char* name;
        std::string topic;
    };
    std::vector<Case> cases = {
        {"another device", std::string("/") + kOther + "/S00/1/1,3,0,0000,1"},
        {"another device offline", std::string("/") + kOther + "/S-1/1/0"},
        {"short topic", std::string("/") + kOpen + "/S00/1"},
        {"short status list", std::string("/") + kOpen + "/S00/1/1,0"},
        {"odd online word", std::string("/") + kOpen + "/S-1/1/2"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        deliver(c.topic);
        EXPECT_TRUE(status->isOnlind) << c.name;
        EXPECT_FALSE(status->isOn) << c.name;
        EXPECT_EQ(status->s00Array, std::vector<std::string>{"old"}) << c.name;
        EXPECT_FALSE(hudMessage()) << c.name;
    }
    EXPECT_TRUE(redrawn.empty());
    // With no device open every push is ignored.
    status->deviceID.reset();
    // After the device ID is cleared, even the open device's own status record is ignored.
    deliver(kStatus);
    EXPECT_FALSE(status->isOn);
}

TEST_F(StatusHandlerTest, OnlineEventsOfTheOpenDeviceSetTheFlagAndTellThePerson) {
    deliver(std::string("/") + kOpen + "/S-1/1/0");
    EXPECT_FALSE(status->isOnlind);
    EXPECT_EQ(hudMessage(), "The device is offline");
    // The offline event is also stored per device in the online record.
    EXPECT_EQ(LHOnlineRecord::latest(kOpen), false) << "remembered for the list";
    // Moves the clock past about a second, so that the message checked next is the second event's
    // and not the first one still showing.
    advance(1.1);
    deliver(std::string("/") + kOpen + "/S-1/1/1");
    EXPECT_TRUE(status->isOnlind);
    EXPECT_EQ(hudMessage(), "The device is online");
    // Online events change only the online flag. The status record, the power flag and the redraw
    // list stay as they were.
    EXPECT_EQ(status->s00Array, std::vector<std::string>{"old"});
    EXPECT_FALSE(status->isOn);
    EXPECT_TRUE(redrawn.empty());
}

}  // namespace
