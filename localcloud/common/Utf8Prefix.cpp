#include "localcloud/common/Utf8Prefix.h"

namespace localcloud {

namespace {
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::string_view utf8Prefix(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // A character is at most four bytes: its first byte is at most three bytes before the cut.
    std::size_t cut = limit;
    while (cut > 0 && limit - cut < 3 && isContinuation(text[cut])) --cut;
    return text.substr(0, isContinuation(text[cut]) ? limit : cut);
}

}  // namespace localcloud
