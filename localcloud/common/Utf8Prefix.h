#pragma once
// The longest beginning of a text that fits in `limit` bytes and does not end inside a UTF-8
// character: what a stored or logged text is cut to, so that the cut never leaves half a character.
// Bytes that are not UTF-8 are cut where the limit falls.
#include <cstddef>
#include <string_view>

namespace localcloud {

std::string_view utf8Prefix(std::string_view text, std::size_t limit);

}  // namespace localcloud
