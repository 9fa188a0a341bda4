/*
 * Formats printf-style messages and writes them to the platform log only while the API manager's
 * show-log switch is on, passing every line through redact first. redact makes two passes:
 * maskJSON replaces the value after a quoted secret key and its colon, then maskQuery replaces the
 * value after a secret key followed by '='. isSecretKey is the single rule both passes share, so a
 * key is judged the same way in JSON and in query text.
 */
#include "sdk/Tool/VLLog.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <vector>

#include "platform/Log.h"
#include "sdk/Config/VLAPIManager.h"

namespace VLLog {

namespace {

// Key names whose values are secrets: the access and refresh tokens, the request signature, every
// kind of password (account, Wi-Fi, module), and the one-time sign-in credentials (the SMS code and
// the ticket that comes with it).
bool isSecretKey(std::string key) {
    // Lower-cased first, so "Access_Token" matches "token"; "sign" must be the whole key, so
    // "design_id" stays visible while "user_pwd" is masked through the substring list.
    for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key == "sign") return true;
    for (const char* part : {"token", "password", "passwd", "pwd", "secret", "valid_code", "ticket"}) {
        if (key.find(part) != std::string::npos) return true;
    }
    return false;
}

bool isKeyCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The end of the JSON string that opens at `at` (just past its closing quote), or npos.
size_t endOfString(const std::string& text, size_t at) {
    // Starts past the opening quote; a backslash skips the next character, so an escaped \" does
    // not end the string.
    for (size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return std::string::npos;
}

// "key": value  ->  "key": "***"
std::string maskJSON(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '"') {
            out += text[i++];
            continue;
        }
        // Every quoted string is tried as a key; only a secret one followed by a colon has its
        // value replaced, e.g. {"token": "abc"} becomes {"token": "***"}.
        size_t keyEnd = endOfString(text, i);
        if (keyEnd == std::string::npos) break;
        // The length minus two drops both quotes.
        std::string key = text.substr(i + 1, keyEnd - i - 2);
        out.append(text, i, keyEnd - i);
        i = keyEnd;
        size_t colon = i;
        while (colon < text.size() && isSpace(text[colon])) ++colon;
        // A string not followed by a colon (a value or an array item) has already been copied;
        // scanning resumes just past it.
        if (colon >= text.size() || text[colon] != ':' || !isSecretKey(key)) continue;
        size_t value = colon + 1;
        while (value < text.size() && isSpace(text[value])) ++value;
        out.append(text, i, value - i);
        size_t valueEnd = value;
        // A quoted value runs to its closing quote, or to the end of the text when unclosed; an
        // unquoted one runs to whitespace, a comma, '}' or ']'.
        if (value < text.size() && text[value] == '"') {
            valueEnd = endOfString(text, value);
            if (valueEnd == std::string::npos) valueEnd = text.size();
        } else {
            while (valueEnd < text.size() && !isSpace(text[valueEnd]) && text[valueEnd] != ',' &&
                   text[valueEnd] != '}' && text[valueEnd] != ']') {
                ++valueEnd;
            }
        }
        // With nothing after the colon the text is left as it is.
        if (valueEnd == value) continue;
        out += "\"***\"";
        i = valueEnd;
    }
    // After the break on an unclosed string the rest is copied unchanged; min keeps the start
    // within the text.
    out.append(text, std::min(i, text.size()), std::string::npos);
    return out;
}

// key=value in a query or form text  ->  key=***
std::string maskQuery(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // A key may start the text or follow '?', '&', a quote or whitespace, so "a=1&pwd=x"
        // becomes "a=1&pwd=***".
        bool atKeyStart =
            i == 0 || text[i - 1] == '?' || text[i - 1] == '&' || text[i - 1] == '"' || isSpace(text[i - 1]);
        if (!atKeyStart || !isKeyCharacter(text[i])) {
            out += text[i++];
            continue;
        }
        size_t keyEnd = i;
        while (keyEnd < text.size() && isKeyCharacter(text[keyEnd])) ++keyEnd;
        out.append(text, i, keyEnd - i);
        if (keyEnd < text.size() && text[keyEnd] == '=' && isSecretKey(text.substr(i, keyEnd - i))) {
            size_t valueEnd = keyEnd + 1;
            while (valueEnd < text.size() && text[valueEnd] != '&' && text[valueEnd] != '"' &&
                   !isSpace(text[valueEnd])) {
                ++valueEnd;
            }
            out += "=***";
            i = valueEnd;
        } else {
            i = keyEnd;
        }
    }
    return out;
}

void write(const std::string& text) {
    // Checked again here, so redaction only runs when a line will actually be written.
    if (!VLAPIManager::shareAPIManager()->isShowLog()) return;
    platform::Log::write(redact(text));
}

}  // namespace

std::string redact(const std::string& text) { return maskQuery(maskJSON(text)); }

void log(const char* format, ...) {
    if (!format || !VLAPIManager::shareAPIManager()->isShowLog()) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first call only measures, on a copy, because a va_list can be read only once; "%d" with
    // 42 gives 2, so the buffer holds 3 bytes with the terminator. A size of zero or less writes
    // an empty line.
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (size > 0) {
        std::vector<char> buffer(static_cast<size_t>(size) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(size));
    }
    va_end(args);
    write(text);
}

// Sets the shared switch that log and the networking printers read.
void isShowLog(bool show) { VLAPIManager::shareAPIManager()->setIsShowLog(show); }

}  // namespace VLLog
