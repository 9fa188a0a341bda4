// Conversions, validators and time texts of the utilities.
#include <ctime>

#include "platform/CaptiveNetwork.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "sdk/Tool/NSString+VLCategory.h"
#include "sdk/Tool/VLTool.h"
#include "sdk/Tool/VLUntils.h"
#include "tests/support/TestSupport.h"

namespace {

class UtilitiesTest : public testsupport::PlatformTest {};

TEST_F(UtilitiesTest, DigestsDifferOnlyInCase) {
    // MD5 digests come out as lowercase hex; upperMD5 gives the same digits in uppercase.
    EXPECT_EQ(VLCategory::MD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(VLUntils::md5HexDigest("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(VLCategory::upperMD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(UtilitiesTest, NumberConversions) {
    VLUntils u;
    // ToHex writes uppercase digits padded to an even count: 10 gives "0A", 0 gives "00", 4660
    // (0x1234) gives "1234".
    EXPECT_EQ(VLUntils::ToHex(10), "0A");
    EXPECT_EQ(VLUntils::ToHex(4660), "1234");
    EXPECT_EQ(VLUntils::ToHex(0), "00");
    // The low bits of the value, zero-padded to the given width: 5 at width 8 is "00000101", at
    // width 2 only the lowest two bits "01" remain, width 0 gives empty text.
    EXPECT_EQ(VLUntils::toBinarySystemWithDecimalSystem(5, 8), "00000101");
    EXPECT_EQ(VLUntils::toBinarySystemWithDecimalSystem(5, 2), "01");
    EXPECT_EQ(VLUntils::toBinarySystemWithDecimalSystem(5, 0), "");
    EXPECT_EQ(u.hexToBinary('a'), "1010");
    EXPECT_EQ(u.hexToBinary('F'), "1111");
    // A character that is not a hex digit gives "-1"; in a run of digits, the member function
    // appends that text, while the static one appends "(null)" for it.
    EXPECT_EQ(u.hexToBinary('g'), "-1");
    EXPECT_EQ(u.getBinaryByhexOf("1g"), "0001-1");
    EXPECT_EQ(VLUntils::getBinaryByhex("1g"), "0001(null)");
    EXPECT_EQ(u.getTenByBinary("1010"), "10");
    EXPECT_EQ(VLUntils::toDecimalWithBinary("11111111"), "255");
    // Only the lowest 16 binary digits count: "1 0010 0011 0100 0101" loses its leading 1 and
    // gives 0x2345.
    EXPECT_EQ(VLUntils::getHexByBinary("10010001101000101"), "2345") << "cut to 16 bits";
    EXPECT_EQ(VLUntils::FromHex("1aF"), 431ul);
    EXPECT_EQ(VLUntils::stringFromData(std::string("\x00\xAB\x10", 3)), "00ab10");
    // Hex is read in whole pairs, so a trailing odd digit is dropped ("0aB1c" gives 0A B1), and a
    // single digit gives no bytes.
    EXPECT_EQ(VLUntils::dataFromHex("0aB1c"), std::string("\x0A\xB1", 2));
    EXPECT_EQ(VLUntils::dataFromHex("a"), "");
    // The first four bytes are read as a big-endian number; the fifth is ignored.
    EXPECT_EQ(u.intFromData(std::string("\x01\x02\x03\x04\x05", 5)), 0x01020304u);
    // 'A' is byte 0x41 and the newline is 0x0a, written in lowercase.
    EXPECT_EQ(VLUntils::hexStringFromString("A\n"), "410a");
}

// Inputs beyond what the numbers hold are held to their range or refused; none overflows (the
// sanitized suite stops on any signed overflow) or allocates what a caller asked without limit.
TEST_F(UtilitiesTest, OverflowingInputsAreHeldOrRefused) {
    VLUntils u;
    const std::string ones64(64, '1');
    const std::string long70 = "1" + std::string(53, '0') + "1111000011110000";  // 70 digits
    // Sixty-three ones is exactly the signed 64-bit maximum; 64 ones and 200 nines both clamp to
    // that same value.
    EXPECT_EQ(u.getTenByBinary(std::string(63, '1')), "9223372036854775807");
    EXPECT_EQ(u.getTenByBinary(ones64), "9223372036854775807");
    EXPECT_EQ(u.getTenByBinary(std::string(200, '9')), "9223372036854775807");
    // This conversion clamps at the signed 32-bit maximum, 2^31 − 1, which is 31 ones.
    EXPECT_EQ(VLUntils::toDecimalWithBinary(ones64), "2147483647");
    EXPECT_EQ(VLUntils::toDecimalWithBinary(std::string(31, '1')), "2147483647");
    // The lowest 16 of the 70 digits are 1111000011110000, which is F0F0.
    EXPECT_EQ(VLUntils::getHexByBinary(long70), "F0F0") << "the lowest 16 bits of any length";
    EXPECT_EQ(VLUntils::getHexByBinary(ones64), "FFFF");

    // −1 at width 64 gives all 64 bits set; a width over 64, a huge one or a negative one gives
    // empty text.
    EXPECT_EQ(VLUntils::toBinarySystemWithDecimalSystem(-1, 64), ones64);
    EXPECT_EQ(VLUntils::toBinarySystemWithDecimalSystem(5, 65), "") << "no number has more digits";
    EXPECT_EQ(VLUntils::toBinarySystemWithDecimalSystem(5, 1LL << 40), "");
    EXPECT_EQ(VLUntils::toBinarySystemWithDecimalSystem(5, -3), "");

    // Even millisecond texts far past any calendar date, or beyond 64 bits, give the 19-character
    // "YYYY-MM-DD HH:MM:SS" shape.
    for (const char* ms :
         {"99999999999999999", "9223372036854775807", "-9223372036854775808", "99999999999999999999999999"}) {
        std::string text = VLUntils::datetimeformat(ms);
        EXPECT_EQ(text.size(), 19u) << ms << " -> " << text;
    }
}

TEST_F(UtilitiesTest, TimingTables) {
    // Slots 1 to 10 come in pairs: slot n has number (n+1)/2 and place 1 or 2 alternately, e.g.
    // slot 7 is number 4, place 1; slots 0 and 11 give 0 for both.
    const long long big[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0};
    const long long place[] = {0, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 0};
    for (int n = 0; n <= 11; ++n) {
        EXPECT_EQ(VLUntils::getBigNoOfTimingWith(n), big[n]) << n;
        EXPECT_EQ(VLUntils::getLocationOfControlStrWith(n), place[n]) << n;
    }
    EXPECT_EQ(VLUntils::isHavedAtTimingStrArrayWithBigNo(3), 0);
    // The stored list mixes strings with the number 7; the lookup reads it from the standard
    // defaults under this key.
    platform::UserDefaults::standard().setObject("timingControlArray", {"03ab", "01", "03cd", 7});
    EXPECT_EQ(VLUntils::isHavedAtTimingStrArrayWithBigNo(3), 3);
    EXPECT_EQ(VLUntils::isHavedAtTimingStrArrayWithBigNo(2), 0);
}

TEST_F(UtilitiesTest, Validators) {
    // The one-argument check needs 11 characters with a leading 1; the other characters are not
    // checked, so letters pass.
    const std::vector<std::pair<std::string, bool>> mobiles = {
        {"13800138000", true}, {"1380013800", false}, {"23800138000", false}, {"1abcdefghij", true}};
    for (const auto& [text, ok] : mobiles) EXPECT_EQ(VLUntils::isMobileNumber(text), ok) << text;
    // With area code 86, a number starting with 147 is refused while 134 passes; the same 147
    // number passes under area code 1.
    const std::vector<std::tuple<std::string, std::string, bool>> areas = {
        {"13800138000", "86", true}, {"13480000000", "86", true}, {"14700000000", "86", false},
        {"14700000000", "1", true},  {"1380013800", "86", false},
    };
    for (const auto& [number, area, ok] : areas) EXPECT_EQ(VLUntils::isMobileNumber(number, area), ok) << number;
    EXPECT_TRUE(VLUntils::isValidateEmail("a.b+c@x-y.com"));
    // A one-letter and a five-letter last part are refused, while "com" passes.
    EXPECT_FALSE(VLUntils::isValidateEmail("a@b.c"));
    EXPECT_FALSE(VLUntils::isValidateEmail("a@b.comma"));
    // A 300000-character name is refused without deep recursion.
    EXPECT_FALSE(VLUntils::isValidateEmail(std::string(300000, 'a') + "@b.cn")) << "refused, not a stack overflow";
    // When several keys hold the value, the result is "c", not "a"; a value no key holds gives
    // empty text.
    EXPECT_EQ(VLUntils::getKeyOfDictionary({{"a", "1"}, {"b", "2"}, {"c", "1"}}, "1"), "c");
    EXPECT_EQ(VLUntils::getKeyOfDictionary({{"a", "1"}}, "9"), "");
}

TEST_F(UtilitiesTest, ErrorTexts) {
    EXPECT_EQ(VLUntils::descriptionOfErrorCode(-1001), "请求超时");
    EXPECT_EQ(VLUntils::descriptionOfErrorCode(20007), "帐号或密码错误");
    EXPECT_EQ(VLUntils::descriptionOfErrorCode(40001), "验证码错误");
    // Code 20008 gets the same text as an unlisted code.
    EXPECT_EQ(VLUntils::descriptionOfErrorCode(20008), VLUntils::descriptionOfErrorCode(99999));
    EXPECT_FALSE(VLUntils::descriptionOfErrorCode(-1009).empty());
}

TEST_F(UtilitiesTest, DatesUseTheCalendarYearEvenInTheLastWeek) {
    platform::Clock::useVirtual();
    // Move to 31 December of this year, where a week-based year would already be the next one.
    std::time_t now = std::chrono::system_clock::to_time_t(platform::Clock::wallNow());
    std::tm tm{};
    localtime_r(&now, &tm);
    std::tm target = tm;
    // Noon on 31 December of the current local year; tm_isdst −1 lets mktime pick daylight saving.
    target.tm_mon = 11;
    target.tm_mday = 31;
    target.tm_hour = 12;
    target.tm_min = 0;
    target.tm_sec = 0;
    target.tm_isdst = -1;
    std::time_t goal = std::mktime(&target);
    // The clock only moves forward, so when noon of 31 December has already passed, the date
    // checks below are skipped.
    if (goal > now) platform::Clock::advance(static_cast<double>(goal - now));
    std::string year = std::to_string(tm.tm_year + 1900);
    if (goal > now) {
        EXPECT_EQ(VLUntils::getDate(), year + "-12-31");
        EXPECT_EQ(VLUntils::getMonth(), year + "-12");
        EXPECT_EQ(VLUntils::getDateOf(1), tm.tm_year + 1900);
        EXPECT_EQ(VLUntils::getDateOf(2), 12);
        EXPECT_EQ(VLUntils::getDateOf(3), 31);
    }
    // This runs in every case: the timestamp's year matches the date's year.
    EXPECT_EQ(VLUntils::datetimestamp().substr(0, 4), VLUntils::getDate().substr(0, 4));
}

TEST_F(UtilitiesTest, TimesBetweenTheDeviceZoneAndUtcPlus8) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // With the device on UTC, 08:30 at UTC+8 is 00:30 here, and 20:15 here is 04:15 at UTC+8.
    EXPECT_EQ(VLUntils::getCurrentTimeWithUTC8("08:30"), "00:30");
    EXPECT_EQ(VLUntils::getUTC8WithCurrentTime("20:15"), "04:15");
    std::time_t tomorrow = std::time(nullptr) + 86400;
    std::tm next{};
    gmtime_r(&tomorrow, &next);
    // The day-change check is skipped when tomorrow's UTC date is the first of a month.
    if (next.tm_mday != 1) {
        EXPECT_EQ(VLUntils::isUpOrDownDayWithTime("20:15"), -1) << "already the next day at UTC+8";
    }
    // 10:00 here is 18:00 at UTC+8, still the same day, so 0.
    EXPECT_EQ(VLUntils::isUpOrDownDayWithTime("10:00"), 0);
    // 86400000 ms is one day after the epoch, written in UTC.
    EXPECT_EQ(VLUntils::datetimeformat("86400000"), "1970-01-02 00:00:00");
}

TEST_F(UtilitiesTest, JoinedWifiName) {
    // Both lookups read the joined network from this provider; it is cleared at the end so later
    // tests do not see it.
    auto fake = std::make_shared<platform::FakeCaptiveNetwork>("HomeNet");
    platform::CaptiveNetwork::setProvider(fake);
    EXPECT_EQ(VLTool::SSID(), "HomeNet");
    EXPECT_EQ(VLUntils::getCurrentWifi(), "HomeNet");
    fake->setSSID(std::nullopt);
    EXPECT_FALSE(VLTool::SSID());
    EXPECT_FALSE(VLUntils::getCurrentWifi());
    platform::CaptiveNetwork::setProvider(nullptr);
}

}  // namespace
