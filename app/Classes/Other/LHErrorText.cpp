#include "app/Classes/Other/LHErrorText.h"

#include "app/Classes/Other/NSString+LH.h"
#include "platform/Bundle.h"
#include "sdk/Model/VLResultCode.h"

namespace LHErrorText {

namespace {

enum class Part { Offline, Unreachable, TimedOut, Other };

Part partOf(const platform::Error& error) {
    namespace URLError = platform::URLError;
    switch (error.code) {
    case URLError::NotConnectedToInternet: return Part::Offline;
    case URLError::TimedOut: return Part::TimedOut;
    case URLError::CannotFindHost:
    case URLError::CannotConnectToHost:
    case URLError::NetworkConnectionLost:
    case URLError::SecureConnectionFailed:
    case URLError::ServerCertificateUntrusted: return Part::Unreachable;
    default: return Part::Other;
    }
}

// The localised text of `key` with the error's code in it.
std::string withCode(const char* key, const platform::Error& error) {
    return LH::replacingPlaceholders(platform::LocalizedString(key), {std::to_string(error.code)});
}

}  // namespace

std::string describe(const platform::Error& error) {
    switch (partOf(error)) {
    case Part::Offline: return platform::LocalizedString("The Internet offline");
    case Part::Unreachable: return platform::LocalizedString("error_unreachable");
    case Part::TimedOut: return platform::LocalizedString("error_timeout");
    case Part::Other: break;
    }
    if (error.code == VLResultCode::MissingParameter) return platform::LocalizedString("error_missing");
    return withCode("error_server", error);
}

std::string describeControl(const platform::Error& error) {
    switch (partOf(error)) {
    case Part::Offline: return platform::LocalizedString("The Internet offline");
    case Part::Unreachable: return platform::LocalizedString("control_unreachable");
    case Part::TimedOut: return platform::LocalizedString("control_timeout");
    case Part::Other: break;
    }
    if (error.code == VLResultCode::DeviceOffline) return platform::LocalizedString("notOnlinedev");
    if (error.code == VLResultCode::PushUnavailable) return withCode("control_push", error);
    return withCode("control_refused", error);
}

}  // namespace LHErrorText
