#pragma once
// The text a browser shows for an HTML document, without styles: tags dropped, block elements on
// lines of their own, white space folded, the common character references decoded.
#include <string>

namespace platform::HTMLText {

// Script, style and title contents are not shown; comments neither. Unknown named references stay
// as written; a number that is no character becomes U+FFFD. Bytes that are not UTF-8 become
// U+FFFD too, so what is returned can always be drawn.
std::string textContent(const std::string& html);

}  // namespace platform::HTMLText
