#pragma once
// How a JSON value becomes a record property, and back. Replies are outside input: a value of the
// wrong JSON type becomes nil (0 or NO for numbers), and nothing here throws.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/TextEncoding.h"

namespace VLJSONValue {

using Date = std::chrono::system_clock::time_point;

// The deepest nesting of objects and arrays that a reply may have. A deeper one is refused whole:
// nothing copies, compares or prints it down the stack afterwards.
inline constexpr size_t kMaxDepth = platform::kJSONMaxDepth;
// A JSON text read once into a value (platform::readJSON); discarded (is_discarded()) when it is not
// JSON, or nests deeper than kMaxDepth.
inline nlohmann::json parse(std::string_view text) { return platform::readJSON(text); }

// A text: a JSON text as it is, a number as its decimal text, a boolean as "1" or "0".
std::optional<std::string> text(const nlohmann::json& value);
// A whole number: a JSON number (fractions cut, clamped to the type's range), a boolean as 1 or
// 0, or a text that is wholly a decimal number.
long long int64(const nlohmann::json& value);
int int32(const nlohmann::json& value);
// A boolean: a JSON boolean, a number other than 0, or a text "yes"/"true" (any case) or a
// decimal number other than 0.
bool boolean(const nlohmann::json& value);
// A list of texts; elements that are neither texts nor numbers are left out.
std::optional<std::vector<std::string>> textArray(const nlohmann::json& value);
// A list whose elements stay JSON values.
std::optional<std::vector<nlohmann::json>> array(const nlohmann::json& value);

// The number at the start of a text, as a text's doubleValue reads it: leading white space is
// skipped and reading stops at the first character that cannot continue the number; no number
// gives 0.
double leadingDouble(std::string_view text);
// The same, none when the text does not begin with a number.
std::optional<double> leadingNumber(std::string_view text);
// The moment `milliseconds` after 1970-01-01 00:00:00 UTC, held to the dates the clock can show.
Date dateFromMilliseconds(double milliseconds);

// Writing: a nil value leaves the key out.
void put(nlohmann::json& out, const char* key, const std::optional<std::string>& value);
void put(nlohmann::json& out, const char* key, long long value);
void put(nlohmann::json& out, const char* key, int value);
void put(nlohmann::json& out, const char* key, bool value);
void put(nlohmann::json& out, const char* key, const std::optional<std::vector<std::string>>& value);
void put(nlohmann::json& out, const char* key, const std::optional<std::vector<nlohmann::json>>& value);
void put(nlohmann::json& out, const char* key, const nlohmann::json& value);

// Readers by property type, so that a field table can pick one from the member's type.
inline void assign(const nlohmann::json& v, std::optional<std::string>& p) { p = text(v); }
inline void assign(const nlohmann::json& v, long long& p) { p = int64(v); }
inline void assign(const nlohmann::json& v, int& p) { p = int32(v); }
inline void assign(const nlohmann::json& v, bool& p) { p = boolean(v); }
inline void assign(const nlohmann::json& v, std::optional<std::vector<std::string>>& p) { p = textArray(v); }
inline void assign(const nlohmann::json& v, std::optional<std::vector<nlohmann::json>>& p) { p = array(v); }
// An untyped property takes any value.
inline void assign(const nlohmann::json& v, nlohmann::json& p) { p = v; }

}  // namespace VLJSONValue
