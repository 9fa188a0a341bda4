#pragma once
// Base64 text of bytes (NSData's base64 encoding), for binary values kept in JSON archives.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Base64 {
public:
    // Standard alphabet with "=" padding, no line breaks.
    static std::string encode(std::string_view bytes);
    // None for text that is not padded standard Base64 (wrong length, foreign characters).
    static std::optional<std::string> decode(std::string_view text);
};

}  // namespace platform
