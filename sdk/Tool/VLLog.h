#pragma once
// The SDK's log: console lines only while the debug switch is on, and remote lines to the platform
// while the remote switch is on. Secrets (tokens, signatures, passwords) never reach either.
#include <functional>
#include <string>

namespace VLLog {

// printf-style; written as one line when VLAPIManager's isShowLog is on.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void isShowLog(bool show);
// Logs the text as it stands (never as a format) and sends it when the remote switch is on.
void saveLog(const std::string& text);
// Asks the platform whether remote logging is wanted and sets the remote switch from the answer.
void getLogSwitch(std::function<void(bool)> block);

// The text with the values of secret keys ("token", "sign", passwords) masked, in JSON
// ("key":"value") and in query form (key=value).
std::string redact(const std::string& text);

}  // namespace VLLog
