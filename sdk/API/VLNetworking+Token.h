#pragma once
// The transport's "10003" check. It lives with the token policy of the pipeline, above the
// transport, which knows nothing of tokens: installed as the transport's reply observer by the
// SDK's start-up (VLConfigurationHooks), it looks at every reply from the API's own origin
// (VLAPIManager::baseURL), signed or not, before its caller does. Replies from other origins (the
// app store, the web host's SMNT parameters, the crash collector, when they are elsewhere) say
// nothing of the user's token.
#include <string>

namespace VLNetworking {

// The reply observer: cheakTokenWithResponse for a reply from the API's own origin, nothing for
// any other.
void checkReplyFromAPI(const std::string& url, const std::string& bytes);

// Starts the single token refresh when the reply is a JSON object whose "result_code" is the text
// "10003". The platform sends the code as a text; any other value starts nothing.
void cheakTokenWithResponse(const std::string& bytes);

}  // namespace VLNetworking
