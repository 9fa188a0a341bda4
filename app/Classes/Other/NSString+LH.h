#pragma once
// Text helpers of the screens.
#include <cstddef>
#include <initializer_list>
#include <string>

namespace LH {

// Without leading and trailing white space and newlines.
std::string trimString(const std::string& text);
// MD5 of the UTF-8 bytes up to the first NUL, 32 lower-case hexadecimal digits.
std::string MD5(const std::string& text);
bool isEmptyString(const std::string& text);
// The length the phone gives a text: UTF-16 units, so a character beyond U+FFFF (most emoji)
// counts two.
size_t length(const std::string& text);
// Stores the text in the standard user defaults under `key`.
void saveToUserDefaultWithKey(const std::string& text, const std::string& key);
// Letters and digits only, not only digits, not only letters, `from` to `to` characters long.
bool judgePassWordLegalBetween(const std::string& text, long from, long to);
// The format with each "%@" in turn replaced by the next value; marks beyond the values stay.
std::string withValues(std::string format, std::initializer_list<std::string> values);
// The same with the localised text of `key` as the format.
std::string localizedWithValues(const std::string& key, std::initializer_list<std::string> values);

}  // namespace LH
