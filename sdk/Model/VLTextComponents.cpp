/*
 * Byte-level text helpers: split and removing work on single chars, while the two UTF-8 helpers
 * find where characters start by skipping continuation bytes (10xxxxxx) instead of decoding.
 * Malformed UTF-8 is not checked there, so decodeUTF8 is the step that rejects it.
 */
#include "sdk/Model/VLTextComponents.h"

#include "platform/TextEncoding.h"

namespace VLTextComponents {

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Each separator closes one part, so "a,,b" gives "a", "" and "b", and a trailing separator
    // leaves an empty last part.
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.emplace_back(text.substr(start));
    return parts;
}

std::string removing(std::string_view text, char removed) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != removed) out.push_back(c);
    }
    return out;
}

std::optional<std::string> decodeUTF8(const std::vector<uint8_t>& bytes) {
    std::string text(bytes.begin(), bytes.end());
    if (!platform::isUTF8(text)) return std::nullopt;
    return text;
}

size_t characterCount(std::string_view text) {
    size_t count = 0;
    // Counts bytes that start a character: "aé" is three bytes, one of them a continuation byte,
    // so it counts 2.
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

std::optional<std::string> firstCharacters(std::string_view text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // Cuts just before character count+1 starts, so a multibyte character is never split;
        // count 0 gives empty text.
        if (seen == count) return std::string(text.substr(0, i));
        ++seen;
    }
    // At the end of the text: all of it when it holds exactly count characters, none when it holds
    // fewer.
    return seen == count ? std::optional(std::string(text)) : std::nullopt;
}

}  // namespace VLTextComponents
