#pragma once
// The transport's "10003" check. It lives with the token policy of the pipeline, above the
// transport, which knows nothing of tokens.
#include <string>

#include <nlohmann/json.hpp>

namespace VLNetworking {

// Starts the single token refresh when the reply is a JSON object whose "result_code" is the text
// "10003". The platform sends the code as a text; any other value starts nothing.
void cheakTokenWithResponse(const std::string& bytes);
// The same for a reply already read.
void cheakTokenWithResponse(const nlohmann::json& reply);

}  // namespace VLNetworking
