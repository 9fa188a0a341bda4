#pragma once
// Splitting text at a separator as the platform's componentsSeparatedByString does: n separators
// always give n + 1 parts, empty ones included.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VLTextComponents {

std::vector<std::string> split(std::string_view text, char separator);
// The text without any `removed` character.
std::string removing(std::string_view text, char removed);

// What a peer sent, as text: none when the bytes are not UTF-8 (no overlong forms, no surrogates),
// as the platform's decoder gives nil.
std::optional<std::string> decodeUTF8(const std::vector<uint8_t>& bytes);
// The number of characters (code points) of UTF-8 text.
size_t characterCount(std::string_view text);
// The first `count` characters of UTF-8 text; none when it has fewer.
std::optional<std::string> firstCharacters(std::string_view text, size_t count);

}  // namespace VLTextComponents
