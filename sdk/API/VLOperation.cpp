#include "sdk/API/VLOperation.h"

#include "sdk/API/VLAPI.h"
#include "sdk/API/VLIOTTool.h"
#include "sdk/API/VLImageUpload.h"
#include "sdk/Account/VLToken.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Tool/NSString+VLCategory.h"

VLParam VLRequired(const std::string& key, const std::optional<std::string>& value) { return {key, value, true}; }

VLParam VLOptional(const std::string& key, const std::optional<std::string>& value) { return {key, value, false}; }

static std::optional<std::string> digestOf(const std::optional<std::string>& password) {
    if (!password) return std::nullopt;
    return VLCategory::MD5(*password);
}

VLParam VLRequiredPassword(const std::string& key, const std::optional<std::string>& password) {
    return {key, digestOf(password), true};
}

VLParam VLOptionalPassword(const std::string& key, const std::optional<std::string>& password) {
    return {key, digestOf(password), false};
}

std::string VLInteger(long long value) { return std::to_string(value); }

VLParam VLRequiredInteger(const std::string& key, long long value) {
    return {key, value == 0 ? std::nullopt : std::optional(VLInteger(value)), true};
}

VLParam VLOptionalInteger(const std::string& key, long long value) {
    return {key, value == 0 ? std::nullopt : std::optional(VLInteger(value)), false};
}

VLParam VLAlways(const std::string& key, const std::string& value) { return {key, value, true}; }

void VLRun(const VLOperation& operation, VLResultBlock reply, VLErrorBlock failure) {
    bool missing = !operation.otherArgumentsPresent;
    for (const auto& param : operation.params) missing |= param.required && !param.value;
    if (operation.upload && operation.upload->required && !operation.upload->image) missing = true;
    std::optional<std::string> liveToken;
    if (operation.token == VLTokenMode::Live) {
        liveToken = VLAPI::token();
        missing |= !liveToken;
    }
    if (missing) {
        if (failure) failure(VLIOTTool::missRequiredParameter());
        return;
    }

    VLParameters parameters;
    for (const auto& param : operation.params) {
        if (param.value) parameters[param.key] = *param.value;
    }
    switch (operation.token) {
    case VLTokenMode::Placeholder: parameters["token"] = ""; break;
    case VLTokenMode::PlaceholderWhenHeld:
        if (VLAPI::token()) parameters["token"] = "";
        break;
    case VLTokenMode::Live: parameters["token"] = *liveToken; break;
    case VLTokenMode::None: break;
    }

    // An operation with an image goes out as multipart, every other one form-encoded.
    std::optional<std::vector<std::shared_ptr<VLFormData>>> parts;
    if (operation.upload && operation.upload->image) {
        auto part = VLImageUpload::formData(*operation.upload->image, operation.upload->name, operation.upload->side);
        if (!part) {
            if (failure) failure({"image could not be encoded", platform::URLError::CannotDecodeContentData, nullptr});
            return;
        }
        parts.emplace({part});
    }
    VLIOTTool::postWithURL(operation.path, parameters, parts, std::move(reply), std::move(failure));
}

VLResultBlock VLEmptyReply(std::function<void()> success) {
    return [success](const std::shared_ptr<VLResult>&) {
        if (success) success();
    };
}

VLResultBlock VLEnvelopeReply(VLResultBlock success) { return success; }

VLResultBlock VLPayloadReply(VLJSONBlock success) {
    return [success](const std::shared_ptr<VLResult>& result) {
        if (success) success(result->result_data);
    };
}

VLResultBlock VLNilReply(VLJSONBlock success) {
    return [success](const std::shared_ptr<VLResult>&) {
        if (success) success(nullptr);
    };
}

VLResultBlock VLMemberReply(const std::string& key, VLJSONBlock success) {
    return [key, success](const std::shared_ptr<VLResult>& result) {
        if (!success) return;
        // The member is handed on where it lies: a reply is not copied.
        const auto& data = result->result_data;
        auto it = data.is_object() ? data.find(key) : data.end();
        if (data.is_object() && it != data.end()) {
            success(*it);
        } else {
            success(nullptr);
        }
    };
}

VLResultBlock VLSignInReply(std::optional<std::string> password, std::function<void()> success, VLErrorBlock failure) {
    return [password, success, failure](const std::shared_ptr<VLResult>& result) {
        auto token = VLToken::fromJSON(result->result_data);
        if (!token->access_token || token->access_token->empty()) {
            // A success without a token must not replace the one held, nor pass for a sign-in.
            if (failure) failure(VLIOTTool::invalidReplyError("no access_token in reply"));
            return;
        }
        token->password = password;
        VLToken::saveAsHeldToken(token);
        if (success) success();
    };
}
