// The account operations of the cloud API.
#include "platform/Log.h"
#include "platform/TextEncoding.h"
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLOperation.h"
#include "sdk/Model/VLUser.h"

namespace VLAPI {

void userLoginWithAccount(const VLText& account, const VLText& password, const VLText& areaCode, VLVoidBlock success,
                          VLErrorBlock failure) {
    // The password is sent through VLRequiredPassword and also handed to VLSignInReply;
    // requireAccessToken is the token extractor.
    VLRun(
        {"/user/login",
         VLTokenMode::None,
         {VLRequired("account", account), VLRequiredPassword("password", password), VLOptional("area_code", areaCode)}},
        VLSignInReply(password, std::move(success)), failure, VLIOTTool::requireAccessToken);
}

void userLoginFastWithMobile(const VLText& mobile, const VLText& validCode, const VLText& areaCode,
                             const VLText& ticket, VLVoidBlock success, VLErrorBlock failure) {
    // A code-based sign-in carries no password, so VLSignInReply gets std::nullopt; otherwise it
    // follows userLoginWithAccount.
    VLRun({"/user/login_fast",
           VLTokenMode::None,
           {VLRequired("user_mobile", mobile), VLRequired("valid_code", validCode), VLRequired("ticket", ticket),
            VLOptional("area_code", areaCode)}},
          VLSignInReply(std::nullopt, std::move(success)), failure, VLIOTTool::requireAccessToken);
}

void userRegisterEmail(const VLText& email, const VLText& password, int type, const VLText& qqOpenid,
                       const VLText& userName, const VLText& userNickName, VLValueBlock success, VLErrorBlock failure) {
    // type goes through VLOptionalInteger, and VLMemberReply gives success the reply's user_digit
    // member.
    VLRun({"/user/register_email",
           VLTokenMode::None,
           {VLRequired("email", email), VLRequiredPassword("password", password), VLOptionalInteger("type", type),
            VLOptional("qq_openid", qqOpenid), VLOptional("user_name", userName),
            VLOptional("user_nickname", userNickName)}},
          VLMemberReply("user_digit", std::move(success)), failure);
}

void userRegisterMobileWithEmail(const VLText& email, const VLText& password, int type, const VLText& ticket,
                                 const VLText& validCode, VLValueBlock success, VLErrorBlock failure) {
    // No mobile number is sent: the request is keyed by ticket and valid_code, while email and
    // type are optional. success again gets user_digit.
    VLRun({"/user/register_mobile",
           VLTokenMode::None,
           {VLRequiredPassword("password", password), VLRequired("ticket", ticket), VLRequired("valid_code", validCode),
            VLOptional("email", email), VLOptionalInteger("type", type)}},
          VLMemberReply("user_digit", std::move(success)), failure);
}

void userModifyPassword(const VLText& password, const VLText& oldPassword, VLVoidBlock success, VLErrorBlock failure) {
    // Both the new and the old password go through VLRequiredPassword.
    VLRun({"/user/modify_pwd",
           VLTokenMode::Placeholder,
           {VLRequiredPassword("password", password), VLRequiredPassword("old_password", oldPassword)}},
          VLEmptyReply(std::move(success)), failure);
}

void userModifyBaseWithUserAddress(const VLText& userAddress, const VLText& userPhone, const VLText& userNickname,
                                   const VLText& userSex, VLVoidBlock success, VLErrorBlock failure) {
    // All four fields go through VLOptional; none is required.
    VLRun({"/user/modify_base",
           VLTokenMode::Placeholder,
           {VLOptional("user_address", userAddress), VLOptional("user_phone", userPhone),
            VLOptional("user_nickname", userNickname), VLOptional("user_sex", userSex)}},
          VLEmptyReply(std::move(success)), failure);
}

void userInfoSuccess(VLUserBlock success, VLErrorBlock failure) {
    VLRun({"/user/info", VLTokenMode::Placeholder, {}}, VLRecordReply<VLUser>(std::move(success)), failure);
}

// Builds the text sent as buy_data: a JSON array of objects, each with purchase_time and model in
// that order. An absent or non-array input gives "[]".
std::string purchaseListText(const std::optional<nlohmann::json>& deviceArray) {
    std::string list;
    if (deviceArray && deviceArray->is_array()) {
        for (const auto& element : *deviceArray) {
            auto text = [&element](const char* key) -> std::string {
                if (!element.is_object() || !element.contains(key)) return "";
                const auto& v = element.at(key);
                // A missing key or non-object element gives "", a string is kept as is, null gives
                // "", and anything else is serialised. For example,
                // {"purchase_time":"t1","models":7} becomes {"purchase_time":"t1","model":"7"},
                // with the input key models read into model.
                return v.is_string() ? v.get<std::string>() : v.is_null() ? "" : platform::jsonText(v);
            };
            // Serialised, not formatted, so that a quote in a value cannot add keys.
            nlohmann::ordered_json entry = {{"purchase_time", text("purchase_time")}, {"model", text("models")}};
            std::string item = platform::jsonText(entry);
            // Each serialised entry is written to the log as it is built.
            platform::Log::write("string:" + item);
            // A comma goes before every entry but the first, so two elements give "[{...},{...}]".
            if (!list.empty()) list += ",";
            list += item;
        }
    }
    return "[" + list + "]";
}

void userUpdateUserinfoWithName(const VLText& name, const VLText& phone, const VLText& qq, const VLText& email,
                                const VLText& adress, const std::optional<nlohmann::json>& deviceArray,
                                VLVoidBlock success, VLErrorBlock failure) {
    // This is one of the two calls here using VLTokenMode::Live, like the purchase model list; the
    // five contact fields all go through VLRequired.
    VLOperation operation{"/user/perfect/userinfo",
                          VLTokenMode::Live,
                          {VLRequired("user_name", name), VLRequired("user_phone", phone), VLRequired("user_qq", qq),
                           VLRequired("user_email", email), VLRequired("user_address", adress)}};
    // Presence, not content, decides this: a json null or an empty array still counts, and it
    // sends buy_data as "[]".
    operation.otherArgumentsPresent = deviceArray.has_value();
    if (deviceArray) operation.params.push_back(VLAlways("buy_data", purchaseListText(deviceArray)));
    VLRun(operation, VLEmptyReply(std::move(success)), failure);
}

void userBuyModelListSuccess(VLValueBlock success, VLErrorBlock failure) {
    VLRun(
        {"/user/buy/model_list", VLTokenMode::Live, {}},
        [success](const std::shared_ptr<VLResult>& result) {
            if (!success) return;
            // Data that is not an array still reaches success, as an empty array.
            if (result->result_data.is_array()) {
                success(result->result_data);
            } else {
                success(nlohmann::json::array());
            }
        },
        failure);
}

void userBindMobileWithTicket(const VLText& ticket, const VLText& validCode, VLVoidBlock success,
                              VLErrorBlock failure) {
    // Both the ticket and the code go through VLRequired; success gets no value.
    VLRun({"/user/bind_mobile",
           VLTokenMode::Placeholder,
           {VLRequired("ticket", ticket), VLRequired("valid_code", validCode)}},
          VLEmptyReply(std::move(success)), failure);
}

void userBindEmail(const VLText& email, VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/user/bind_email", VLTokenMode::Placeholder, {VLRequired("email", email)}},
          VLEmptyReply(std::move(success)), failure);
}

// Sends the open id under qq_openid; the unbind call below sends no argument of its own.
void userBindQQOpenID(const VLText& openID, VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/user/bind_qq", VLTokenMode::Placeholder, {VLRequired("qq_openid", openID)}},
          VLEmptyReply(std::move(success)), failure);
}

void userUnbindQQSuccess(VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/user/unbind_qq", VLTokenMode::Placeholder, {}}, VLEmptyReply(std::move(success)), failure);
}

void userForgotPasswordEmail(const VLText& email, VLVoidBlock success, VLErrorBlock failure) {
    // Both password-reset calls use VLTokenMode::None, as the login calls do.
    VLRun({"/user/forgotpwd_email", VLTokenMode::None, {VLRequired("email", email)}}, VLEmptyReply(std::move(success)),
          failure);
}

// The new password goes through VLRequiredPassword, together with the ticket and code.
void userForgotPasswordMobilWithPassword(const VLText& password, const VLText& ticket, const VLText& validCode,
                                         VLVoidBlock success, VLErrorBlock failure) {
    VLRun(
        {"/user/forgotpwd_mobile",
         VLTokenMode::None,
         {VLRequiredPassword("password", password), VLRequired("ticket", ticket), VLRequired("valid_code", validCode)}},
        VLEmptyReply(std::move(success)), failure);
}

void userAvatar(const VLImage& image, const VLText& nickName, VLVoidBlock success, VLErrorBlock failure) {
    VLOperation operation{"/user/avatar", VLTokenMode::Placeholder, {VLOptional("user_nickname", nickName)}};
    // The image is attached as an upload part named avatar, beside the optional nickname
    // parameter.
    operation.upload = VLImagePart{image, "avatar", VLUploadSide, true};
    VLRun(operation, VLEmptyReply(std::move(success)), failure);
}

void commonMessageValidWithMobile(const VLText& mobile, long long type, const VLText& areaCode, VLValueBlock success,
                                  VLErrorBlock failure) {
    // mobile and area_code go through VLRequired, and type through VLAlways. success gets the
    // member ticket, the same key that the fast login, mobile registration and mobile reset calls
    // send.
    VLRun({"/common/message_valid",
           VLTokenMode::None,
           {VLRequired("mobile", mobile), VLRequired("area_code", areaCode), VLAlways("type", VLInteger(type))}},
          VLMemberReply("ticket", std::move(success)), failure);
}

}  // namespace VLAPI
