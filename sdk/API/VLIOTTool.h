#pragma once
// The signed request pipeline: common parameters, token, signature, POST, and the routing of the
// reply to the global handlers and the call's own blocks. It holds the token policy: a request
// carrying the token starts the single refresh when less than 600 s remain, and a reply whose
// "result_code" is the text "10003" starts it too (VLTokenRefresher).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Error.h"
#include "sdk/API/VLParameters.h"
#include "sdk/Model/VLResult.h"
#include "sdk/Tool/VLFormData.h"

// What a success reply must carry for its call to succeed: the error to report in its place, or none
// when the reply will do. It is asked before any handler runs, so that the call and the global
// handlers hear one and the same outcome.
using VLReplyCheck = std::function<std::optional<platform::Error>(const VLResult& result)>;

namespace VLIOTTool {

// `url` is a path under the API base URL, or a full URL (any text containing "http").
void postWithURL(const std::string& url, const std::optional<VLParameters>& parameters, VLResultBlock success,
                 VLErrorBlock failure, VLReplyCheck check = nullptr);
void postWithURL(const std::string& url, const std::optional<VLParameters>& parameters,
                 const std::vector<std::shared_ptr<VLFormData>>& formDataArray, VLResultBlock success,
                 VLErrorBlock failure);
// Either of the two: multipart when parts are given (even none), form-encoded otherwise.
void postWithURL(const std::string& url, const std::optional<VLParameters>& parameters,
                 const std::optional<std::vector<std::shared_ptr<VLFormData>>>& formDataArray, VLResultBlock success,
                 VLErrorBlock failure, VLReplyCheck check = nullptr);

// The caller's set with the eleven common parameters, the token when asked for, and "sign"; none
// when a token is asked for and none is held.
std::optional<VLParameters> processParamers(const std::optional<VLParameters>& parameters, bool checkToken);

// Decodes a reply and calls the handlers in their order; a success code whose reply `check` refuses
// takes the failure road with the check's error.
void handleSuccessResponse(const std::string& bytes, const VLResultBlock& success, const VLErrorBlock& failure,
                           const VLReplyCheck& check = nullptr);
void handleFailureError(const platform::Error& error, const VLErrorBlock& failure);
// The text without control and format characters (Unicode Cc and Cf).
std::string removeUnescapedCharacter(const std::string& text);
// Decodes an envelope; none when the bytes are not a JSON object with an integer-like
// "result_code".
std::shared_ptr<VLResult> resultFromResponse(const std::string& bytes);
// The same for a reply already read, whose parts it takes over.
std::shared_ptr<VLResult> resultFromJSON(nlohmann::json&& reply);

// The error value of a reply whose code is no success code: the server's message as the domain
// (empty when it sent none), its code, and its payload when that is an object.
platform::Error errorFromResult(const VLResult& result);
// The same, taking the payload over instead of copying it.
platform::Error errorFromResult(VLResult&& result);

// The error for a reply that cannot be used (no envelope, or a success without what it must carry).
platform::Error invalidReplyError(const std::string& domain = "invalid reply");
// The check of a reply that issues a token (sign-ins, the refresh): its payload must hold a
// non-empty "access_token".
std::optional<platform::Error> requireAccessToken(const VLResult& result);

// The error for a missing required argument: domain "缺少必要参数", code 40001.
platform::Error missRequiredParameter();

}  // namespace VLIOTTool

// The signature of a parameter set: upper-case MD5 of secret + each key and value in byte order of
// the keys + secret.
namespace VELMORA {
std::string vlCreateVEDUVAutograph(const VLParameters& parameters);
}
