#pragma once
// The SDK's console log: lines only while the debug switch is on. Secrets (tokens, signatures,
// passwords, SMS codes and tickets) never reach it, nor the remote log (VLLog+Remote.h), which
// masks with the same rule.
#include <string>

namespace VLLog {

// printf-style; written as one line when VLAPIManager's isShowLog is on.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void isShowLog(bool show);

// The text with the values of secret keys ("token", "sign", passwords, "valid_code", "ticket")
// masked, in JSON ("key":"value") and in query form (key=value).
std::string redact(const std::string& text);

}  // namespace VLLog
