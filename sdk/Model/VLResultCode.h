#pragma once
// The reply envelope's result codes that the SDK and the program act on, named once.
namespace VLResultCode {

inline constexpr long long Success = 0;
// The platform's further success codes. 30053 from the remote-log switch means "off"; 30117 is a
// success and says nothing more (the log switch reads it as "off" and the identity check as "not
// bound", as they read every success code they do not name); 30118 answers an identity check whose
// account is bound already, with its token.
inline constexpr long long SuccessSwitchOff = 30053;
inline constexpr long long SuccessPlain = 30117;
inline constexpr long long SuccessThirdpartyBound = 30118;

// Token errors: the global token-error handler hears these.
inline constexpr long long NeedToken = 10002;
inline constexpr long long TokenUnknown = 10012;
inline constexpr long long TokenRevoked = 10013;
// An expired token. The platform sends it as a text, and only the text starts a refresh.
inline constexpr const char* TokenExpiredText = "10003";

inline constexpr long long MissingParameter = 40001;

// Codes the program's screens tell apart.
inline constexpr long long DeviceExists = 20002;
inline constexpr long long DeviceOffline = 20004;
inline constexpr long long WrongPassword = 20007;
inline constexpr long long EmailExists = 20009;
inline constexpr long long SmsWrong = 20011;
inline constexpr long long MobileExists = 20012;
inline constexpr long long MobileUnknown = 20014;
inline constexpr long long SmsTooOften = 20016;
inline constexpr long long EmailNotBound = 20032;
inline constexpr long long MessageInvalid = 30071;
inline constexpr long long CodeWrong = 30072;
// The cloud took a control but cannot pass it on to the device: its message service is down.
inline constexpr long long PushUnavailable = 50001;

constexpr bool isSuccess(long long code) {
    return code == Success || code == SuccessSwitchOff || code == SuccessPlain || code == SuccessThirdpartyBound;
}

constexpr bool isTokenError(long long code) {
    return code == NeedToken || code == TokenUnknown || code == TokenRevoked;
}

}  // namespace VLResultCode
