// Sign-in through other account providers.
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLOperation.h"
#include "sdk/Model/VLResultCode.h"

namespace VLAPI {

// success receives true only when the reply's result_code equals SuccessThirdpartyBound, and false
// for any other code that reaches the reply block.
void thirdpartyCheckWithThirdpartyType(long long type, const VLText& openID, VLBoolBlock success,
                                       VLErrorBlock failure) {
    VLRun(
        {"/thirdparty/check",
         VLTokenMode::None,
         {VLRequiredInteger("third_party_type", type), VLRequired("third_party_openid", openID)}},
        [success](const std::shared_ptr<VLResult>& result) {
            // Every other code ends here with false, before VLSignInReply runs, so nothing is
            // signed in.
            if (result->result_code != VLResultCode::SuccessThirdpartyBound) {
                if (success) success(false);
                return;
            }
            // A known identity signs in: its token is stored first.
            VLSignInReply(std::nullopt, [success] {
                // The sign-in reply is built with no password and applied at once to the same
                // result; success(true) runs only from its completion.
                if (success) success(true);
            })(result);
        },
        failure,
        // Only a known identity's reply brings a token.
        [](const VLResult& result) {
            return result.result_code == VLResultCode::SuccessThirdpartyBound ? VLIOTTool::requireAccessToken(result)
                                                                              : std::nullopt;
        });
}

// The mobile, valid_code and ticket go through VLRequired; the nickname, avatar and password are
// optional. The password is also given to VLSignInReply, as in userLoginWithAccount.
void thirdpartyRegisterWithThirdpartyType(long long type, const VLText& openID, const VLText& mobile,
                                          const VLText& validCode, const VLText& ticket, const VLText& userNickname,
                                          const VLText& avatarUrl, const VLText& password, VLVoidBlock success,
                                          VLErrorBlock failure) {
    VLRun({"/thirdparty/register",
           VLTokenMode::None,
           {VLRequiredInteger("third_party_type", type), VLRequired("third_party_openid", openID),
            VLRequired("user_mobile", mobile), VLRequired("valid_code", validCode), VLRequired("ticket", ticket),
            VLOptional("user_nickname", userNickname), VLOptional("user_avatar", avatarUrl),
            VLOptionalPassword("password", password)}},
          VLSignInReply(password, std::move(success)), failure, VLIOTTool::requireAccessToken);
}

// Unlike the register call, here the password goes through VLRequiredPassword; the reply signs in
// the same way, with requireAccessToken as the token extractor.
void thirdpartyBindWithThirdpartyType(long long type, const VLText& openID, const VLText& account,
                                      const VLText& password, VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/thirdparty/bind/exist",
           VLTokenMode::None,
           {VLRequiredInteger("third_party_type", type), VLRequired("third_party_openid", openID),
            VLRequired("account", account), VLRequiredPassword("password", password)}},
          VLSignInReply(password, std::move(success)), failure, VLIOTTool::requireAccessToken);
}

void thirdpartyGetBindListSuccess(VLValueBlock success, VLErrorBlock failure) {
    VLRun(
        {"/thirdparty/bind/list", VLTokenMode::Placeholder, {}},
        [success](const std::shared_ptr<VLResult>& result) {
            // With no success block nothing is built.
            if (!success) return;
            nlohmann::json types = nlohmann::json::array();
            // The result keeps only each element's third_party_type. For example, data
            // [{"third_party_type":2,"x":1},{"y":3},5] gives [2], and data that is not an array
            // gives [].
            if (result->result_data.is_array()) {
                for (const auto& element : result->result_data) {
                    if (element.is_object() && element.contains("third_party_type")) {
                        types.push_back(element.at("third_party_type"));
                    }
                }
            }
            success(types);
        },
        failure);
}

void thirdpartyDeleteWithThirdpartyType(long long type, VLVoidBlock success, VLErrorBlock failure) {
    // The type is sent through VLAlways with VLInteger rather than VLRequiredInteger, unlike the
    // other calls in this group.
    VLRun({"/thirdparty/bind/del", VLTokenMode::Placeholder, {VLAlways("third_party_type", VLInteger(type))}},
          VLEmptyReply(std::move(success)), failure);
}

}  // namespace VLAPI
