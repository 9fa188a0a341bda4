#pragma once
// Splitting text at a separator as the platform's componentsSeparatedByString does: n separators
// always give n + 1 parts, empty ones included.
#include <string>
#include <string_view>
#include <vector>

namespace VLTextComponents {

std::vector<std::string> split(std::string_view text, char separator);
// The text without any `removed` character.
std::string removing(std::string_view text, char removed);

}  // namespace VLTextComponents
