#pragma once
// Conversions, validators and time operations offered to SDK users.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {
class AlertView;
class Timer;
}  // namespace platform

class VLUntils {
public:
    using Date = std::chrono::system_clock::time_point;

    static std::optional<std::string> getCurrentWifi();
    static std::optional<nlohmann::json> fetchSSIDInfo();
    static std::string md5HexDigest(const std::string& text);
    static std::string datetimestamp();
    static std::optional<nlohmann::json> getCurrentToken();
    // The binary-digit text's value cut to 16 bits, however long the text.
    static std::string getHexByBinary(const std::string& binary);
    // The lowest `length` binary digits of `number`; an empty text for a length below 1 or above 64
    // (a number has no more digits).
    static std::string toBinarySystemWithDecimalSystem(long long number, long long length);
    // The binary-digit text's value, held to the range of a 32-bit number.
    static std::string toDecimalWithBinary(const std::string& binary);
    static std::string ToHex(uint16_t value);
    static unsigned long FromHex(const std::string& text);
    static std::string stringFromData(const std::string& bytes);
    static std::string dataFromHex(const std::string& hex);
    static std::string getDate();
    static std::string getMonth();
    static long long getDateOf(long long unit);
    // Milliseconds since 1970 as a date; beyond the dates the clock can show, held to them.
    static std::string datetimeformat(const std::string& milliseconds);
    static bool isMobileNumber(const std::string& text);
    static bool isValidateEmail(const std::string& text);
    static std::string descriptionOfErrorCode(long long code);
    // Each non-hexadecimal character contributes "(null)".
    static std::string getBinaryByhex(const std::string& hex);
    static long long getBigNoOfTimingWith(long long n);
    static long long getLocationOfControlStrWith(long long n);
    static long long isHavedAtTimingStrArrayWithBigNo(long long n);
    static bool isMobileNumber(const std::string& number, const std::string& areaCode);
    static std::string getKeyOfDictionary(const nlohmann::json& dictionary, const std::string& value);
    static std::string getCurrentTimeWithUTC8(const std::string& time);
    static std::string getUTC8WithCurrentTime(const std::string& time);
    static long long isUpOrDownDayWithTime(const std::string& time);
    static std::string hexStringFromString(const std::string& text);

    // Instance operations.
    // Each non-hexadecimal character contributes "-1" (the class operation of the same name gives
    // "(null)"; C++ cannot overload on static-ness, hence the suffix).
    std::string getBinaryByhexOf(const std::string& hex) const;
    std::string hexToBinary(char c) const;
    // The binary-digit text's value; a text beyond the 64-bit range gives its largest value.
    std::string getTenByBinary(const std::string& binary) const;
    unsigned int intFromData(const std::string& bytes) const;
    // A button-less alert titled "提示" with the message, dismissed by itself after 1.0 s.
    void showALertViewWithMessage(const std::string& message) const;
    // Dismisses the alert the timer carries (button index 0, animated). The timer's user
    // information cannot hold a view here, so the alert travels beside it.
    void dismisAlertView(const std::shared_ptr<platform::Timer>& timer,
                         const std::shared_ptr<platform::AlertView>& alert) const;

    // `when` formatted with a strftime pattern, in the device's zone or at a fixed offset from UTC.
    static std::string formatDate(Date when, const char* pattern, std::optional<int> utcOffsetSeconds);
    // The two digits of hundredths of a second of `when`.
    static std::string hundredthsOf(Date when);
};
