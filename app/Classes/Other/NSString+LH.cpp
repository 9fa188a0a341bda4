/*
 * Text helpers over UTF-8 bytes. trimString uses isBlankAt to spot blank characters one to three
 * bytes wide and keeps the span from the first non-blank character to the end of the last one.
 * length counts UTF-16 units from lead bytes alone. withValues fills "%@" marks left to right, and
 * localizedWithValues gives it the localised format. The password rule is decided byte by byte
 * with the ctype classes.
 */
#include "app/Classes/Other/NSString+LH.h"

#include <algorithm>
#include <cctype>

#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "sdk/Tool/NSString+VLCategory.h"

namespace LH {

namespace {
// The platform's white space and newline set, as far as single bytes go, plus the no-break and
// line separators the phone also trims.
bool isBlankAt(const std::string& s, size_t i, size_t& width) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    width = 1;
    // One-byte blanks.
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return true;
    // The second byte is read only when it exists, so a lone 0xC2 at the end of the text is not
    // blank.
    if (c == 0xC2 && i + 1 < s.size() &&
        (static_cast<unsigned char>(s[i + 1]) == 0xA0 || static_cast<unsigned char>(s[i + 1]) == 0x85)) {
        width = 2;
        return true;
    }
    if (c == 0xE3 && s.compare(i, 3, "\xE3\x80\x80") == 0) {  // ideographic space
        width = 3;
        return true;
    }
    // The bound check makes sure both continuation bytes exist before the third one is compared
    // against the listed blanks of this range.
    if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80) {
        unsigned char d = static_cast<unsigned char>(s[i + 2]);
        if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) {
            width = 3;
            return true;
        }
    }
    return false;
}
}  // namespace

std::string trimString(const std::string& text) {
    size_t begin = 0, width = 0;
    while (begin < text.size() && isBlankAt(text, begin, width)) begin += width;
    // end stays at begin when nothing after the leading blanks is non-blank, so "  \t" gives begin
    // 3, end 3 and an empty result.
    size_t end = begin;
    for (size_t i = begin; i < text.size();) {
        if (isBlankAt(text, i, width)) {
            i += width;
        } else {
            // Multi-byte characters are never blank at their continuation bytes.
            size_t step = 1;
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c >= 0xF0)
                step = 4;
            else if (c >= 0xE0)
                step = 3;
            else if (c >= 0xC0)
                step = 2;
            // A truncated character at the end can step i past the size; the min keeps end inside
            // the text.
            i += step;
            // end marks the byte after the last non-blank character, so "ab  " yields end 2 and
            // the trailing blanks fall outside the substring.
            end = std::min(i, text.size());
        }
    }
    return text.substr(begin, end - begin);
}

std::string MD5(const std::string& text) { return VLCategory::MD5(text); }

size_t length(const std::string& text) {
    size_t units = 0;
    for (unsigned char c : text) {
        // A lead byte starts a character; four-byte characters need a surrogate pair.
        if ((c & 0xC0) != 0x80) units += (c & 0xF8) == 0xF0 ? 2 : 1;
    }
    return units;
}

bool isEmptyString(const std::string& text) { return text.empty(); }

void saveToUserDefaultWithKey(const std::string& text, const std::string& key) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setString(key, text);
    // Writes the defaults out immediately.
    defaults.synchronize();
}

bool judgePassWordLegalBetween(const std::string& text, long from, long to) {
    long length = static_cast<long>(text.size());
    // The range is inclusive and counts bytes, not characters: with 6 to 16, "abc123" passes and
    // "abcdef" fails later for having no digit.
    if (length < from || length > to) return false;
    bool digit = false, letter = false;
    for (unsigned char c : text) {
        // Any byte that is neither a digit nor a letter, such as a space or punctuation, fails the
        // whole text at once.
        if (std::isdigit(c))
            digit = true;
        else if (std::isalpha(c))
            letter = true;
        else
            return false;
    }
    return digit && letter;
}

std::string withValues(std::string format, std::initializer_list<std::string> values) {
    size_t from = 0;
    for (const auto& value : values) {
        auto mark = format.find("%@", from);
        if (mark == std::string::npos) break;
        format.replace(mark, 2, value);
        // A value that holds "%@" itself is not filled in.
        from = mark + value.size();
    }
    return format;
}

std::string localizedWithValues(const std::string& key, std::initializer_list<std::string> values) {
    return withValues(platform::LocalizedString(key), values);
}

}  // namespace LH
