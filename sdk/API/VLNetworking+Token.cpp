#include "sdk/API/VLNetworking+Token.h"

#include "sdk/API/VLTokenRefresher.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Model/VLJSONValue.h"
#include "sdk/Model/VLResultCode.h"
#include "sdk/Tool/VLNetworking.h"

namespace VLNetworking {

void checkReplyFromAPI(const std::string& url, const std::string& bytes) {
    if (originOf(url) == originOf(VLAPIManager::shareAPIManager()->baseURL())) cheakTokenWithResponse(bytes);
}

void cheakTokenWithResponse(const std::string& bytes) {
    // A reply can hold the text "10003" only as those digits or written with escapes: any other
    // reply is not read a second time.
    if (bytes.find(VLResultCode::TokenExpiredText) == std::string::npos && bytes.find("\\u") == std::string::npos) {
        return;
    }
    auto reply = VLJSONValue::parse(bytes);
    if (!reply.is_object()) return;
    auto it = reply.find("result_code");
    if (it != reply.end() && it->is_string() && it->get_ref<const std::string&>() == VLResultCode::TokenExpiredText) {
        VLTokenRefresher::refresh(nullptr, nullptr);
    }
}

}  // namespace VLNetworking
