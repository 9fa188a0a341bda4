#include "app/Classes/Other/LHErrorText.h"

#include <optional>

#include "app/Classes/Other/NSString+LH.h"
#include "platform/Bundle.h"
#include "sdk/Model/VLResultCode.h"

namespace LHErrorText {

namespace {

// The way to the server: no network, the server out of reach, or no answer in time; none when the
// server answered.
std::optional<std::string> wayToTheServer(const platform::Error& error, const char* unreachableKey,
                                          const char* timedOutKey) {
    namespace URLError = platform::URLError;
    switch (error.code) {
    case URLError::NotConnectedToInternet: return platform::LocalizedString("The Internet offline");
    case URLError::TimedOut: return platform::LocalizedString(timedOutKey);
    case URLError::CannotFindHost:
    case URLError::CannotConnectToHost:
    case URLError::NetworkConnectionLost:
    case URLError::SecureConnectionFailed:
    case URLError::ServerCertificateUntrusted: return platform::LocalizedString(unreachableKey);
    default: return std::nullopt;
    }
}

// What failed, then why, on a line of its own.
std::string withReason(const std::string& text, const std::string& reason) { return text + "\n" + reason; }

// The localised text of `key` with the error's code in it.
std::string withCode(const char* key, const platform::Error& error) {
    return LH::localizedWithValues(key, {std::to_string(error.code)});
}

}  // namespace

std::string describe(const platform::Error& error) {
    if (auto text = wayToTheServer(error, "error_unreachable", "error_timeout")) return *text;
    if (error.code == VLResultCode::MissingParameter) return platform::LocalizedString("error_missing");
    return withCode("error_server", error);
}

std::string describeControl(const platform::Error& error) {
    if (auto text = wayToTheServer(error, "control_unreachable", "control_timeout")) return *text;
    if (error.code == VLResultCode::DeviceOffline) return platform::LocalizedString("notOnlinedev");
    if (error.code == VLResultCode::PushUnavailable) return withCode("control_push", error);
    return withCode("control_refused", error);
}

std::string failedBecause(const std::string& text, const std::optional<platform::Error>& why) {
    return why ? withReason(text, describe(*why)) : text;
}

std::string controlFailedBecause(const std::string& text, const platform::Error& why) {
    return withReason(text, describeControl(why));
}

}  // namespace LHErrorText
