/*
 * Copies the bytes that utf8Prefix keeps within the limit, escaping each control byte, DEL, quote
 * and backslash as \xNN: "a\"b" becomes a\x22b. Bytes from 0x80 upward pass through unchanged, so
 * UTF-8 characters survive.
 */
#include "localcloud/common/LogText.h"

#include <cstdio>

#include "localcloud/common/Utf8Prefix.h"

namespace localcloud {

std::string logText(std::string_view bytes, std::size_t limit) {
    std::string out;
    for (char c : utf8Prefix(bytes, limit)) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\') {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out.push_back(c);
        }
    }
    // The marker follows the original size, so it is added whenever any bytes were dropped.
    if (bytes.size() > limit) out += "...";
    return out;
}

}  // namespace localcloud
