/*
 * Implements the readers and writers that turn JSON values into record properties and back.
 * Numbers held in text are measured by numberLength and read with std::from_chars, so the accepted
 * form does not depend on the locale. The integer readers clamp rather than overflow. The put
 * overloads write a key only when the value is present.
 */
#include "sdk/Model/VLJSONValue.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace VLJSONValue {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at the start of `s` ([sign] digits [. digits] [exponent]); 0 when
// there is none. `negativeExponent` tells whether an exponent with a minus sign was read.
size_t numberLength(std::string_view s, bool* negativeExponent = nullptr) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    // A sign or a point with no digit, such as "-" or ".", is no number.
    if (digits == 0) return 0;
    // The exponent is taken only when a digit follows it: "1e" and "1e+" measure 1, so the number
    // read is just "1".
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        bool negative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) negative = s[j++] == '-';
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j])) ++j;
            i = j;
            if (negativeExponent) *negativeExponent = negative;
        }
    }
    return i;
}

// Reads the number `s` (as found by numberLength) exactly; too large gives an infinity, too small 0.
double toDouble(std::string_view s, bool negativeExponent) {
    bool negative = !s.empty() && s[0] == '-';
    // from_chars rejects a leading "+", so both signs are stripped here and the sign is applied
    // again at the end.
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    (void)end;
    // On overflow from_chars gives no value, so: "1e-400" reads 0 and "1e400" reads infinity.
    if (ec == std::errc::result_out_of_range) {
        value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

template <class Int>
Int clampToInt(double value) {
    // NaN has no integer value, so it reads 0.
    if (std::isnan(value)) return 0;
    // Converting a double outside the integer's range is undefined; hold it to the range.
    if (value >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    if (value <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    return static_cast<Int>(value);
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A text that is wholly one decimal number (white space around it allowed).
std::optional<double> wholeNumber(std::string_view s) {
    s = trimmed(s);
    bool negativeExponent = false;
    size_t length = numberLength(s, &negativeExponent);
    if (length == 0 || length != s.size()) return std::nullopt;
    return toDouble(s, negativeExponent);
}

std::optional<long long> wholeInteger(std::string_view s) {
    s = trimmed(s);
    // from_chars refuses "+", so it is skipped. A bare "+" leaves the digits empty and ends as
    // none.
    std::string_view digits = s.substr(!s.empty() && s[0] == '+' ? 1 : 0);
    long long value = 0;
    // The exact integer is read first, so values above 2^53 keep every digit. "1.5" or "1e3" fail
    // here and are read as doubles below, giving 1 and 1000.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty()) return value;
    if (auto d = wholeNumber(s)) return clampToInt<long long>(*d);
    return std::nullopt;
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::optional<std::string> text(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::string: return value.get<std::string>();
    case nlohmann::json::value_t::number_integer: return std::to_string(value.get<long long>());
    case nlohmann::json::value_t::number_unsigned: return std::to_string(value.get<unsigned long long>());
    case nlohmann::json::value_t::number_float: {
        std::string out = value.dump();
        // dump prints a whole float as "2.0"; the suffix is cut so that it reads "2".
        if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0) out.resize(out.size() - 2);
        return out;
    }
    case nlohmann::json::value_t::boolean: return value.get<bool>() ? "1" : "0";
    default: return std::nullopt;
    }
}

long long int64(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::number_integer: return value.get<long long>();
    case nlohmann::json::value_t::number_unsigned: {
        auto v = value.get<unsigned long long>();
        // An unsigned value above long long's maximum is held at that maximum.
        return v > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                   ? std::numeric_limits<long long>::max()
                   : static_cast<long long>(v);
    }
    case nlohmann::json::value_t::number_float: return clampToInt<long long>(value.get<double>());
    case nlohmann::json::value_t::boolean: return value.get<bool>() ? 1 : 0;
    case nlohmann::json::value_t::string: return wholeInteger(value.get_ref<const std::string&>()).value_or(0);
    default: return 0;
    }
}

int int32(const nlohmann::json& value) {
    // int64 already clamps to long long, and this clamps again to int, so 3000000000 gives
    // 2147483647.
    return static_cast<int>(
        std::clamp<long long>(int64(value), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool boolean(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::boolean: return value.get<bool>();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    // Every numeric kind is compared as a double, so 0.5 is true.
    case nlohmann::json::value_t::number_float: return value.get<double>() != 0;
    case nlohmann::json::value_t::string: {
        // " YES " lowers to "yes" and is true. "0.0" is a number equal to 0 and is false. "abc" is
        // neither and is false.
        auto word = lower(trimmed(value.get_ref<const std::string&>()));
        if (word == "yes" || word == "true") return true;
        auto number = wholeNumber(word);
        return number && *number != 0;
    }
    default: return false;
    }
}

std::optional<std::vector<std::string>> textArray(const nlohmann::json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& element : value) {
        // text always yields a value for strings and numbers: ["a", 1, true] gives {"a", "1"}.
        if (element.is_string() || element.is_number()) out.push_back(*text(element));
    }
    return out;
}

std::optional<std::vector<nlohmann::json>> array(const nlohmann::json& value) {
    if (!value.is_array()) return std::nullopt;
    return value.get<std::vector<nlohmann::json>>();
}

// Only leading white space is skipped, and what follows the number is ignored: " 12abc" gives 12,
// while "abc" gives none.
std::optional<double> leadingNumber(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    bool negativeExponent = false;
    size_t length = numberLength(s, &negativeExponent);
    if (length == 0) return std::nullopt;
    return toDouble(s.substr(0, length), negativeExponent);
}

double leadingDouble(std::string_view s) { return leadingNumber(s).value_or(0.0); }

Date dateFromMilliseconds(double milliseconds) {
    // Beyond the clock's range the conversion would overflow; such a date is held to the range.
    using Seconds = std::chrono::duration<double>;
    // The factor 0.999 leaves a margin, since the maximum turned into double seconds and back
    // could round past the duration's range.
    const double limit = std::chrono::duration_cast<Seconds>(Date::duration::max()).count() * 0.999;
    double seconds = milliseconds / 1000.0;
    // NaN gives 1970 itself.
    if (std::isnan(seconds)) seconds = 0;
    seconds = std::clamp(seconds, -limit, limit);
    return Date(std::chrono::duration_cast<Date::duration>(Seconds(seconds)));
}

void put(nlohmann::json& out, const char* key, const std::optional<std::string>& value) {
    // A nil optional writes nothing, so a key already in out keeps its value.
    if (value) out[key] = *value;
}
// Plain numbers and booleans are always written, including 0 and false.
void put(nlohmann::json& out, const char* key, long long value) { out[key] = value; }
void put(nlohmann::json& out, const char* key, int value) { out[key] = value; }
void put(nlohmann::json& out, const char* key, bool value) { out[key] = value; }
void put(nlohmann::json& out, const char* key, const std::optional<std::vector<std::string>>& value) {
    if (value) out[key] = *value;
}
void put(nlohmann::json& out, const char* key, const std::optional<std::vector<nlohmann::json>>& value) {
    if (value) out[key] = *value;
}
void put(nlohmann::json& out, const char* key, const nlohmann::json& value) {
    // JSON null counts as absent and is left out.
    if (!value.is_null()) out[key] = value;
}

}  // namespace VLJSONValue
