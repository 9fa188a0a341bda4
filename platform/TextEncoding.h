#pragma once
// Text from outside (a reply, a file, a Wi-Fi name in another encoding) may hold bytes that are not
// UTF-8. JSON text is written from it totally: such bytes become U+FFFD instead of an exception.
// JSON text from outside is read by readJSON() only, which refuses a nesting no record has.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isUTF8(std::string_view text);

// `text` with every byte that does not begin a well-formed sequence replaced by U+FFFD, for what
// must be UTF-8 (the text a screen draws).
std::string validUTF8(std::string_view text);

// The JSON text of `value` (nlohmann::json or ordered_json), compact or indented by `indent`.
template <class JSON>
std::string jsonText(const JSON& value, int indent = -1) {
    return value.dump(indent, ' ', false, JSON::error_handler_t::replace);
}

// The deepest nesting of objects and arrays that JSON text from outside may have.
inline constexpr size_t kJSONMaxDepth = 128;

// JSON text from outside (a reply, a stored file, a bundle resource) read into a value; discarded
// (is_discarded()) when it is not JSON or nests deeper than kJSONMaxDepth. The deep text is refused
// whole: a value that deep would overflow the stack wherever it is later copied, compared or printed.
nlohmann::json readJSON(std::string_view text);

}  // namespace platform
