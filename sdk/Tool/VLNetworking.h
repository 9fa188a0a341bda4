#pragma once
// HTTPS transport: each request is a transfer of the one network thread (platform::TransferLoop), which
// reuses connections per origin; the reply bytes or the error come back on the main queue. Only
// 2xx replies are successes; TLS peers are always verified against the configured CA file (or the
// system's). It knows nothing of tokens, signatures or the reply envelope: those belong to the
// pipeline above it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "sdk/Tool/VLFormData.h"

using VLDataBlock = std::function<void(const std::string& bytes)>;
using VLNetworkFailureBlock = std::function<void(const platform::Error& error)>;

namespace VLNetworking {

// Form fields in key order (the same type as the pipeline's parameter set).
using Fields = std::map<std::string, std::string>;

void postURL(const std::string& url, const Fields& parameters, VLDataBlock success, VLNetworkFailureBlock failure);
void postURL(const std::string& url, const Fields& parameters,
             const std::vector<std::shared_ptr<VLFormData>>& formDataArray, VLDataBlock success,
             VLNetworkFailureBlock failure);
void getURL(const std::string& url, const Fields& parameters, VLDataBlock success, VLNetworkFailureBlock failure);

// Sees every 2xx reply, with its URL, on the main queue before the caller's success block: the
// pipeline installs its "10003" check here, so that no reply escapes it whoever sent the request.
using ReplyObserver = std::function<void(const std::string& url, const std::string& bytes)>;
void setReplyObserver(ReplyObserver observer);
// "scheme://host[:port]" of an absolute URL, lower-cased; empty for anything else.
std::string originOf(const std::string& url);

// "url?k1=v1&k2=v2", unescaped, for the debug log.
std::string spliceUrlWithUrl(const std::string& url, const Fields& parameters);
void printResponse(const std::string& bytes, const std::string& url, const Fields& parameters);
void printError(const platform::Error& error, const std::string& url, const Fields& parameters);

}  // namespace VLNetworking
