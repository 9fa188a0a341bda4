/*
 * Gathers the SDK's helper operations: date formatting, binary, decimal, hexadecimal and byte-text
 * conversions, phone and e-mail checks, error-code texts, lookups in stored defaults, and a
 * self-dismissing alert. The clock, network and defaults are read through the platform on each
 * call. The UTC+8 conversions shift seconds by kUTC8 and read them with gmtime_r or timegm rather
 * than using a named zone.
 */
#include "sdk/Tool/VLUntils.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <regex>
#include <vector>

#include "platform/Bundle.h"
#include "platform/CaptiveNetwork.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/TextEncoding.h"
#include "platform/Timer.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "sdk/Model/VLJSONValue.h"
#include "sdk/Model/VLResultCode.h"
#include "sdk/Tool/NSString+VLCategory.h"

namespace {

constexpr int kUTC8 = 8 * 3600;

// With an offset, the seconds are shifted and read as UTC, so the fields show the wall clock at
// that offset; 00:00 UTC with 28800 gives 08:00. Without one, the device's zone and its daylight
// rule apply.
std::tm brokenDown(VLUntils::Date when, std::optional<int> utcOffsetSeconds) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    if (utcOffsetSeconds) {
        t += *utcOffsetSeconds;
        gmtime_r(&t, &tm);
    } else {
        localtime_r(&t, &tm);
    }
    return tm;
}

// "HH:mm" into hours and minutes; none when it does not read so.
std::optional<std::pair<int, int>> hoursMinutes(const std::string& time) {
    auto colon = time.find(':');
    if (colon == std::string::npos) return std::nullopt;
    // Only the text around the first colon is read, so "9:05" gives (9, 5), and no range is
    // checked here; mktime and timegm later carry an hour such as 25 into the next day.
    int h = static_cast<int>(platform::textIntegerValue(time.substr(0, colon)));
    int m = static_cast<int>(platform::textIntegerValue(time.substr(colon + 1)));
    return std::pair(h, m);
}

// Today's date in the device's zone at the given hours and minutes.
std::time_t todayAt(int hours, int minutes) {
    std::time_t now = std::chrono::system_clock::to_time_t(platform::Clock::wallNow());
    std::tm tm{};
    localtime_r(&now, &tm);
    tm.tm_hour = hours;
    tm.tm_min = minutes;
    tm.tm_sec = 0;
    // -1 lets mktime decide whether daylight time applies at that hour, instead of keeping the
    // flag of the current moment.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::string hhmm(const std::tm& tm) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", tm.tm_hour, tm.tm_min);
    return text;
}

// The weight of each character is its integer value (a digit; anything else 0). A text longer than
// the type holds gives the type's largest value rather than overflowing.
long long binaryValue(const std::string& binary) {
    long long value = 0;
    for (char c : binary) {
        long long digit = platform::textIntegerValue(std::string(1, c));
        // Checked before the multiply, so value * 2 + digit never passes LLONG_MAX; "101" runs 1,
        // 2, 5 and never comes near it.
        if (value > (LLONG_MAX - digit) / 2) return LLONG_MAX;
        value = value * 2 + digit;
    }
    return value;
}

// The same value cut to its lowest 16 bits, however long the text.
uint16_t binaryLow16(const std::string& binary) {
    uint16_t value = 0;
    for (char c : binary) {
        // Unsigned arithmetic wraps, so digits beyond the sixteenth push the high ones out:
        // seventeen "1" digits give 0xFFFF.
        value =
            static_cast<uint16_t>(value * 2u + static_cast<unsigned>(platform::textIntegerValue(std::string(1, c))));
    }
    return value;
}

// A number has no more binary digits than this; a longer count is refused rather than allocated.
constexpr long long kMaxBinaryDigits = 64;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string fourBits(int value) {
    std::string out;
    for (int bit = 3; bit >= 0; --bit) out += ((value >> bit) & 1) ? '1' : '0';
    return out;
}

}  // namespace

std::string VLUntils::formatDate(Date when, const char* pattern, std::optional<int> utcOffsetSeconds) {
    std::tm tm = brokenDown(when, utcOffsetSeconds);
    char text[128];
    // strftime returns 0 when the result would not fit in the 128 bytes, so an over-long result
    // gives an empty text.
    size_t n = std::strftime(text, sizeof text, pattern, &tm);
    return std::string(text, n);
}

std::string VLUntils::hundredthsOf(Date when) {
    // Only the fraction of the current second counts: 1234 ms past the epoch leaves 234, shown as
    // "23".
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
    char text[8];
    std::snprintf(text, sizeof text, "%02d", static_cast<int>(ms / 10));
    return text;
}

std::optional<nlohmann::json> VLUntils::fetchSSIDInfo() {
    auto interfaces = platform::CaptiveNetwork::supportedInterfaces();
    std::optional<nlohmann::json> found;
    for (const auto& name : interfaces) {
        auto info = platform::CaptiveNetwork::currentNetworkInfo(name);
        if (info && info->is_object() && !info->empty()) {
            found = info;
            break;
        }
    }
    // A network name in another encoding (GBK) is printed with its stray bytes replaced; the value
    // handed back keeps them.
    platform::Log::write("sssssssssss" + (found ? platform::jsonText(*found) : std::string("(null)")) + "," +
                         platform::jsonText(nlohmann::json(interfaces)));
    return found;
}

std::optional<std::string> VLUntils::getCurrentWifi() {
    auto info = fetchSSIDInfo();
    if (!info) return std::nullopt;
    auto it = info->find("SSID");
    if (it == info->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string VLUntils::md5HexDigest(const std::string& text) { return VLCategory::MD5(text); }

std::string VLUntils::datetimestamp() {
    return formatDate(platform::Clock::wallNow(), "%Y-%m-%d %H:%M:%S", std::nullopt);
}

std::optional<nlohmann::json> VLUntils::getCurrentToken() {
    return platform::UserDefaults::standard().objectForKey("token");
}

std::string VLUntils::getBinaryByhexOf(const std::string& hex) const {
    std::string out;
    for (char c : hex) out += hexToBinary(c);
    return out;
}

std::string VLUntils::hexToBinary(char c) const {
    int v = hexDigit(c);
    return v < 0 ? "-1" : fourBits(v);
}

std::string VLUntils::getTenByBinary(const std::string& binary) const { return std::to_string(binaryValue(binary)); }

// ToHex pads only to two digits: "11111111" gives "FF", and "1000000000000" gives "1000".
std::string VLUntils::getHexByBinary(const std::string& binary) { return ToHex(binaryLow16(binary)); }

std::string VLUntils::toBinarySystemWithDecimalSystem(long long number, long long length) {
    std::string out;
    // A length of 0 or below skips the loop and also gives an empty text. The number is read as
    // unsigned, so negative numbers show their two's-complement bits: (5, 4) gives "0101", and
    // (-1, 3) gives "111".
    if (length > kMaxBinaryDigits) return out;
    for (long long bit = length - 1; bit >= 0; --bit)
        out += ((static_cast<unsigned long long>(number) >> bit) & 1) ? '1' : '0';
    return out;
}

std::string VLUntils::toDecimalWithBinary(const std::string& binary) {
    // binaryValue already stops at LLONG_MAX; min then holds the value to INT_MAX before the
    // narrowing cast, so forty "1" digits give "2147483647".
    return std::to_string(static_cast<int>(std::min<long long>(binaryValue(binary), INT_MAX)));
}

std::string VLUntils::ToHex(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

unsigned long VLUntils::FromHex(const std::string& text) {
    unsigned long value = static_cast<unsigned long>(platform::textHexValue(text));
    platform::Log::write("转换完的数字为：" + std::to_string(value));
    return value;
}

unsigned int VLUntils::intFromData(const std::string& bytes) const {
    // The platform's description groups the bytes by four; the first group is read.
    unsigned int value = 0;
    // The first four bytes form a big-endian number and any later bytes are ignored; the two bytes
    // 01 02 give 258.
    for (size_t i = 0; i < bytes.size() && i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

std::string VLUntils::stringFromData(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

std::string VLUntils::dataFromHex(const std::string& hex) {
    std::string out;
    // Pairs are read from the start, and an odd final character is dropped, so "ab1" gives the one
    // byte 0xab. strtoul stops at the first non-hex character of a pair.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
    }
    return out;
}

std::string VLUntils::getDate() { return formatDate(platform::Clock::wallNow(), "%Y-%m-%d", std::nullopt); }

std::string VLUntils::getMonth() { return formatDate(platform::Clock::wallNow(), "%Y-%m", std::nullopt); }

long long VLUntils::getDateOf(long long unit) {
    std::tm tm = brokenDown(platform::Clock::wallNow(), std::nullopt);
    // Units 1, 2, 10 and 11 pick the year, month, hour and minute in the device's zone; every
    // other unit gives the day of the month.
    switch (unit) {
    case 1: return tm.tm_year + 1900;
    case 2: return tm.tm_mon + 1;
    case 10: return tm.tm_hour;
    case 11: return tm.tm_min;
    default: return tm.tm_mday;
    }
}

std::string VLUntils::datetimeformat(const std::string& milliseconds) {
    // Held to the dates the clock can show: a larger count would overflow the conversion.
    double ms = static_cast<double>(platform::textIntegerValue(milliseconds));
    return formatDate(VLJSONValue::dateFromMilliseconds(ms), "%Y-%m-%d %H:%M:%S", std::nullopt);
}

bool VLUntils::isMobileNumber(const std::string& text) {
    // Length in characters, as the phone counts them, not in UTF-8 bytes.
    size_t characters = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so only lead bytes are counted. Apart
    // from the count, only the first character is examined.
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    return characters == 11 && !text.empty() && text[0] == '1';
}

bool VLUntils::isValidateEmail(const std::string& text) {
    // No address is longer; the regular-expression engine recurses per character of a long text.
    if (text.size() > 254) return false;
    static const std::regex pattern(R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})");
    return std::regex_match(text, pattern);
}

std::string VLUntils::descriptionOfErrorCode(long long code) {
    switch (code) {
    // Negative transport codes and the server's result codes share one switch. Any code not listed
    // gets the localized password-error text.
    case -1009: return platform::LocalizedString("Public_InternetOffline");
    case -1003: return platform::LocalizedString("Public_notfoundhost");
    case -1001: return "请求超时";
    case VLResultCode::WrongPassword: return "帐号或密码错误";
    case VLResultCode::EmailExists: return platform::LocalizedString("Public_EmailExist");
    case VLResultCode::SmsWrong: return platform::LocalizedString("Public_SMSWrong");
    case VLResultCode::MobileExists: return "此手机号已经存在，请更换手机号";
    case VLResultCode::MobileUnknown: return "手机号码不存在";
    case VLResultCode::SmsTooOften: return "获取验证码太频繁，请稍候再试";
    case VLResultCode::EmailNotBound: return platform::LocalizedString("Public_EmailNotBind");
    case VLResultCode::MessageInvalid: return "消息验证错误";
    case VLResultCode::CodeWrong: return "验证码错误";
    case VLResultCode::MissingParameter: return "验证码错误";
    default: return platform::LocalizedString("Public_passError");
    }
}

std::string VLUntils::getBinaryByhex(const std::string& hex) {
    std::string out;
    for (char c : hex) {
        int v = hexDigit(c);
        out += v < 0 ? "(null)" : fourBits(v);
    }
    return out;
}

// Numbers 1 to 10 are taken in pairs: 1 and 2 give 1, and 9 and 10 give 5; anything outside gives
// 0. getLocationOfControlStrWith gives the place within the pair, 1 for odd and 2 for even.
long long VLUntils::getBigNoOfTimingWith(long long n) { return n >= 1 && n <= 10 ? (n + 1) / 2 : 0; }

long long VLUntils::getLocationOfControlStrWith(long long n) { return n >= 1 && n <= 10 ? (n % 2 ? 1 : 2) : 0; }

long long VLUntils::isHavedAtTimingStrArrayWithBigNo(long long n) {
    auto array = platform::UserDefaults::standard().arrayForKey("timingControlArray");
    if (!array || !array->is_array()) return 0;
    long long found = 0;
    for (size_t i = 0; i < array->size(); ++i) {
        const auto& entry = (*array)[i];
        // The first two characters of each entry are read as a number. The loop does not stop at a
        // match, so the result is the one-based index of the last match, or 0 when nothing matches
        // or the stored value is no array.
        if (entry.is_string() && platform::textIntegerValue(entry.get<std::string>().substr(0, 2)) == n) {
            found = static_cast<long long>(i) + 1;
        }
    }
    return found;
}

bool VLUntils::isMobileNumber(const std::string& number, const std::string& areaCode) {
    // Only the area code "86" is checked; a number with any other area code is accepted as given.
    // Under "86", a number passes when any of the four patterns matches it whole.
    if (areaCode != "86") return true;
    static const std::regex patterns[] = {
        std::regex(R"(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)"),
        std::regex(R"(^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\d)\d{7}$)"),
        std::regex(R"(^1((33|53|8[09])[0-9]|349)\d{7}$)"),
        std::regex(R"(^1(3[0-2]|5[256]|8[56])\d{8}$)"),
    };
    for (const auto& pattern : patterns) {
        if (std::regex_match(number, pattern)) return true;
    }
    return false;
}

std::string VLUntils::getKeyOfDictionary(const nlohmann::json& dictionary, const std::string& value) {
    std::string key;
    if (!dictionary.is_object()) return key;
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
        // nlohmann::json objects iterate in key order and the loop keeps going, so with several
        // matching values the greatest key wins; an empty text means no match.
        if (it->is_string() && it->get<std::string>() == value) key = it.key();
    }
    return key;
}

std::string VLUntils::getCurrentTimeWithUTC8(const std::string& time) {
    auto hm = hoursMinutes(time);
    if (!hm) return "";
    // The time of day at UTC+8 on the current UTC+8 day, shown in the device's zone.
    std::tm server = brokenDown(platform::Clock::wallNow(), kUTC8);
    server.tm_hour = hm->first;
    server.tm_min = hm->second;
    server.tm_sec = 0;
    // timegm reads the edited fields as UTC, so subtracting 8 hours gives the true instant. On a
    // UTC+0 device "09:30" becomes "01:30"; at UTC+9 it becomes "10:30".
    std::time_t t = timegm(&server) - kUTC8;
    std::tm local{};
    localtime_r(&t, &local);
    return hhmm(local);
}

std::string VLUntils::getUTC8WithCurrentTime(const std::string& time) {
    auto hm = hoursMinutes(time);
    if (!hm) return "";
    // The reverse of getCurrentTimeWithUTC8: the local instant, shifted by 8 hours and read as
    // UTC, shows the UTC+8 wall time, so "01:30" on a UTC+0 device gives "09:30".
    std::time_t t = todayAt(hm->first, hm->second) + kUTC8;
    std::tm server{};
    gmtime_r(&t, &server);
    return hhmm(server);
}

long long VLUntils::isUpOrDownDayWithTime(const std::string& time) {
    auto hm = hoursMinutes(time);
    if (!hm) return 0;
    std::time_t t = todayAt(hm->first, hm->second);
    std::tm local{};
    localtime_r(&t, &local);
    std::time_t shifted = t + kUTC8;
    std::tm server{};
    gmtime_r(&shifted, &server);
    // A difference of days of the month. On a UTC-5 device, "20:00" on the 10th is 09:00 on the
    // 11th at UTC+8, giving -1; when both fall on the same day, it gives 0.
    return local.tm_mday - server.tm_mday;
}

std::string VLUntils::hexStringFromString(const std::string& text) { return stringFromData(text); }

void VLUntils::showALertViewWithMessage(const std::string& message) const {
    auto alert = std::make_shared<platform::AlertView>("提示", message, std::weak_ptr<platform::AlertViewDelegate>(),
                                                       std::nullopt, std::vector<std::string>{});
    alert->show();
    // The timer's closure holds its own VLUntils and a shared pointer to the alert, so the alert
    // stays alive until the single firing after 1.0 s, whatever becomes of this object.
    VLUntils untils;
    platform::Timer::scheduled(1.0, false, [untils, alert](const std::shared_ptr<platform::Timer>& timer) {
        untils.dismisAlertView(timer, alert);
    });
}

void VLUntils::dismisAlertView(const std::shared_ptr<platform::Timer>&,
                               const std::shared_ptr<platform::AlertView>& alert) const {
    if (alert) alert->dismissWithClickedButtonIndex(0, true);
}
