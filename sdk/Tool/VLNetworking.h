#pragma once
// HTTPS transport: one libcurl handle per request, run on a global-queue thread, with the reply
// bytes or the error delivered on the main queue. Only 2xx replies are successes; TLS peers are
// always verified against the configured CA file (or the system's).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "sdk/Tool/VLFormData.h"

// A flat parameter set, in key order.
using VLParameters = std::map<std::string, std::string>;
using VLDataBlock = std::function<void(const std::string& bytes)>;
using VLNetworkFailureBlock = std::function<void(const platform::Error& error)>;

namespace VLNetworking {

void postURL(const std::string& url, const VLParameters& parameters, VLDataBlock success,
             VLNetworkFailureBlock failure);
void postURL(const std::string& url, const VLParameters& parameters,
             const std::vector<std::shared_ptr<VLFormData>>& formDataArray, VLDataBlock success,
             VLNetworkFailureBlock failure);
void getURL(const std::string& url, const VLParameters& parameters, VLDataBlock success,
            VLNetworkFailureBlock failure);

// "url?k1=v1&k2=v2", unescaped, for the debug log.
std::string spliceUrlWithUrl(const std::string& url, const VLParameters& parameters);
void printResponse(const std::string& bytes, const std::string& url, const VLParameters& parameters);
void printError(const platform::Error& error, const std::string& url, const VLParameters& parameters);
// Starts a token refresh when the reply's "result_code" is the text "10003".
void cheakTokenWithResponse(const std::string& bytes);

}  // namespace VLNetworking
