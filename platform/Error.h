/*
 * Defines the Error value passed to failure callbacks, with a JSON userInfo, and the URL-loading
 * error codes that go with URLError::Domain.
 */
#pragma once
// The error value handed to failure callbacks: {domain, code, userInfo}.
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

struct Error {
    std::string domain;
    long long code = 0;
    // Starts as JSON null; localizedDescription reads it only when it is an object.
    nlohmann::json userInfo = nullptr;

    std::string localizedDescription() const;
    // Equality compares domain and code only, so two errors that differ only in userInfo are
    // equal.
    bool operator==(const Error& other) const { return domain == other.domain && code == other.code; }
};

// Platform network error codes (the URL loading system's).
namespace URLError {
inline constexpr const char* Domain = "NSURLErrorDomain";
inline constexpr long long Unknown = -1;
inline constexpr long long Cancelled = -999;
inline constexpr long long BadURL = -1000;
inline constexpr long long TimedOut = -1001;
inline constexpr long long UnsupportedURL = -1002;
inline constexpr long long CannotFindHost = -1003;
inline constexpr long long CannotConnectToHost = -1004;
inline constexpr long long NetworkConnectionLost = -1005;
inline constexpr long long BadServerResponse = -1011;
inline constexpr long long NotConnectedToInternet = -1009;
inline constexpr long long SecureConnectionFailed = -1200;
inline constexpr long long ServerCertificateUntrusted = -1202;
inline constexpr long long CannotDecodeContentData = -1016;
inline constexpr long long DataLengthExceedsMaximum = -1103;
}  // namespace URLError

}  // namespace platform
