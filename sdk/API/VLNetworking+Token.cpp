#include "sdk/API/VLNetworking+Token.h"

#include "sdk/API/VLTokenRefresher.h"
#include "sdk/Model/VLJSONValue.h"
#include "sdk/Model/VLResultCode.h"

namespace VLNetworking {

void cheakTokenWithResponse(const std::string& bytes) { cheakTokenWithResponse(VLJSONValue::parse(bytes)); }

void cheakTokenWithResponse(const nlohmann::json& reply) {
    if (!reply.is_object()) return;
    auto it = reply.find("result_code");
    if (it != reply.end() && it->is_string() && it->get_ref<const std::string&>() == VLResultCode::TokenExpiredText) {
        VLTokenRefresher::refresh(nullptr, nullptr);
    }
}

}  // namespace VLNetworking
