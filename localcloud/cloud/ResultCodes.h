#pragma once
// Result codes of the reply envelope, as the SDK and the program read them.
namespace localcloud::result {

inline constexpr int kSuccess = 0;
inline constexpr int kBadSignature = 10001;
inline constexpr int kNeedToken = 10002;
inline constexpr int kTokenExpired = 10003;  // the SDK answers it with a refresh
inline constexpr int kTokenUnknown = 10012;
inline constexpr int kTokenRevoked = 10013;
inline constexpr int kDeviceNotFound = 20001;
inline constexpr int kDeviceExists = 20002;  // already bound: the add-device screen stops on it
inline constexpr int kDeviceOffline = 20004;
inline constexpr int kWrongPassword = 20007;
inline constexpr int kMobileExists = 20012;
inline constexpr int kMobileUnknown = 20014;
inline constexpr int kSmsTooOften = 20016;
inline constexpr int kTicketInvalid = 30071;
inline constexpr int kCodeWrong = 30072;
inline constexpr int kMissingParameter = 40001;
inline constexpr int kBadParameter = 40002;
inline constexpr int kBadRequest = 40000;  // HTTP-level refusals: the status times 100
inline constexpr int kUnknownPath = 40400;
inline constexpr int kTooLarge = 41300;
inline constexpr int kLineTooLong = 41400;
inline constexpr int kForbidden = 40300;
inline constexpr int kBrokerUnavailable = 50001;
inline constexpr int kServerError = 50000;

}  // namespace localcloud::result
