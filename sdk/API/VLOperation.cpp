/*
 * Describes API calls as data and runs them. The VL... helpers turn arguments into VLParam
 * entries, and VLRun checks those entries, builds the parameter set and its token marker, adds an
 * optional image part and posts through VLIOTTool::postWithURL. The reply adapters wrap a caller's
 * block into a VLResultBlock that hands on the whole envelope, the payload, one member, members
 * from a list, or parsed devices. A param without a value is left out of the request, and one
 * marked unusable fails the call before anything is sent.
 */
#include "sdk/API/VLOperation.h"

#include <cstdint>
#include <cstdio>

#include "platform/UserDefaults.h"
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLIOTTool.h"
#include "sdk/API/VLImageUpload.h"
#include "sdk/Account/VLToken.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Model/VLDevice.h"
#include "sdk/Tool/NSString+VLCategory.h"

VLParam VLRequired(const std::string& key, const std::optional<std::string>& value) { return {key, value, true}; }

VLParam VLOptional(const std::string& key, const std::optional<std::string>& value) { return {key, value, false}; }

// A password is sent as its MD5 digest, never as typed. A missing password stays missing, so the
// required check still catches it.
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

// Long sends the full value. The other formats first cut it to its low 32 bits, so 4294967297
// becomes 1 and 2147483648 becomes -2147483648. TwoDigits then pads with zeros to at least two
// digits, so 5 becomes "05".
std::string VLInteger(long long value, VLIntegerFormat format) {
    if (format == VLIntegerFormat::Long) return std::to_string(value);
    // "%d" reads a 32-bit integer: the value is sent as that, as the server has always received it.
    auto narrow = static_cast<std::int32_t>(static_cast<std::uint64_t>(value));
    char text[16];
    std::snprintf(text, sizeof text, format == VLIntegerFormat::TwoDigits ? "%.2d" : "%d", static_cast<int>(narrow));
    return text;
}

// Zero counts as no value, so a required integer of 0 fails the call.
VLParam VLRequiredInteger(const std::string& key, long long value, VLIntegerFormat format) {
    return {key, value == 0 ? std::nullopt : std::optional(VLInteger(value, format)), true};
}

// Here a value of 0 simply leaves the key out of the request.
VLParam VLOptionalInteger(const std::string& key, long long value, VLIntegerFormat format) {
    return {key, value == 0 ? std::nullopt : std::optional(VLInteger(value, format)), false};
}

VLParam VLAlways(const std::string& key, const std::string& value) { return {key, value, true}; }

// A boolean is always sent, as "1" or "0", even when false.
VLParam VLBoolean(const std::string& key, bool value) { return {key, value ? "1" : "0", true}; }

VLParam VLFixed(const std::string& key, const std::string& value) { return {key, value, true}; }

// A string goes as its own text without quotes, and anything else as compact JSON. dump throws
// when a string inside holds invalid UTF-8, and that case gives none.
std::optional<std::string> VLJSONText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    try {
        return value.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// A missing value is simply absent. A value that cannot be written as text is marked unusable, so
// VLRun fails even when the key is optional.
static VLParam jsonTextParam(const std::string& key, const std::optional<nlohmann::json>& value, bool required) {
    if (!value) return {key, std::nullopt, required};
    auto text = VLJSONText(*value);
    return {key, text, required, !text.has_value()};
}

VLParam VLRequiredJSONText(const std::string& key, const std::optional<nlohmann::json>& value) {
    return jsonTextParam(key, value, true);
}

VLParam VLOptionalJSONText(const std::string& key, const std::optional<nlohmann::json>& value) {
    return jsonTextParam(key, value, false);
}

// A key counts as present only when some param with that key has a value. With duplicate keys, any
// one with a value is enough.
static bool isPresent(const VLOperation& operation, const std::string& key) {
    for (const auto& param : operation.params) {
        if (param.key == key && param.value) return true;
    }
    return false;
}

// Gathers every reason before returning: the other-arguments flag, unusable params, required
// params without a value, each at-least-one-of group with no present key, a required upload
// without an image, and a required held token when none is held. An empty group counts as missing.
static bool argumentsMissing(const VLOperation& operation) {
    bool missing = !operation.otherArgumentsPresent;
    for (const auto& param : operation.params) missing |= param.unusable || (param.required && !param.value);
    for (const auto& group : operation.atLeastOneOf) {
        bool any = false;
        for (const auto& key : group) any |= isPresent(operation, key);
        missing |= !any;
    }
    if (operation.upload && operation.upload->required && !operation.upload->image) missing = true;
    if (operation.requiresHeldToken && !VLAPIManager::shareAPIManager()->token()) missing = true;
    return missing;
}

// A Live token is read before the missing check, so a missing one fails the call with the same
// missing-parameter error. When any check fails, nothing is sent and only the call's own failure
// block hears of it, not the global handlers.
void VLRun(const VLOperation& operation, VLResultBlock reply, VLErrorBlock failure, VLReplyCheck check) {
    bool missing = argumentsMissing(operation);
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
    // A later param with the same key overwrites an earlier one.
    for (const auto& param : operation.params) {
        if (param.value) parameters[param.key] = *param.value;
    }
    // Every mode that sets "token" only marks it, because processParamers replaces the value with
    // the manager's held token. PlaceholderWhenHeld adds the marker only when VLAPI::token()
    // returns a value.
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
            // An image with nothing to draw or encode is no image at all: nothing is sent.
            if (failure) failure(VLIOTTool::missRequiredParameter());
            return;
        }
        // An optional holding a vector makes postWithURL send multipart, and an empty optional
        // makes it send form-encoded.
        parts.emplace({part});
    }
    VLIOTTool::postWithURL(operation.path, parameters, parts, std::move(reply), std::move(failure), std::move(check));
}

// Each reply adapter runs only on success and does nothing when its block is null.
VLResultBlock VLEmptyReply(std::function<void()> success) {
    return [success](const std::shared_ptr<VLResult>&) {
        if (success) success();
    };
}

VLResultBlock VLEnvelopeReply(VLResultBlock success) { return success; }

// Passes result_data as it stands, whatever its type.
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

// A payload that is not an object, or one without the key, gives null.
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

// An array payload gives an array with the member of each element, null where an element lacks it,
// so [{"id":1},{}] with key "id" gives [1,null]. Any other payload gives its own member or null.
VLResultBlock VLKeyValueMemberReply(const std::string& key, VLJSONBlock success) {
    return [key, success](const std::shared_ptr<VLResult>& result) {
        if (!success) return;
        auto memberOf = [&key](const nlohmann::json& value) {
            auto it = value.is_object() ? value.find(key) : value.end();
            return value.is_object() && it != value.end() ? *it : nlohmann::json(nullptr);
        };
        const auto& data = result->result_data;
        if (!data.is_array()) {
            success(memberOf(data));
            return;
        }
        nlohmann::json members = nlohmann::json::array();
        for (const auto& element : data) members.push_back(memberOf(element));
        success(members);
    };
}

// Flattens the devices of every group into one list. A payload that is not an array, or groups
// that are not objects or lack "devices", add nothing, so the block gets an empty list rather than
// none.
VLResultBlock VLDeviceGroupsReply(VLRecordListBlock<VLDevice> success) {
    return [success](const std::shared_ptr<VLResult>& result) {
        if (!success) return;
        VLRecords<VLDevice> devices;
        if (result->result_data.is_array()) {
            for (const auto& group : result->result_data) {
                if (!group.is_object() || !group.contains("devices")) continue;
                for (auto& device : VLDevice::objectArrayWithKeyValuesArray(group.at("devices"))) {
                    devices.push_back(std::move(device));
                }
            }
        }
        success(devices);
    };
}

long long VLCount(const nlohmann::json& payload, const std::string& key) {
    if (!payload.is_object()) return 0;
    auto it = payload.find(key);
    if (it == payload.end()) return 0;
    if (it->is_number_integer()) return it->get<long long>();
    if (it->is_number_float()) {
        double value = it->get<double>();
        // Out of range (or not a number) reads as nothing rather than as undefined behaviour.
        return value > -9.2e18 && value < 9.2e18 ? static_cast<long long>(value) : 0;
    }
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    if (it->is_string()) return platform::textIntegerValue(it->get<std::string>());
    return 0;
}

// Stores the decoded token, with the password given here, as the held token before the caller's
// block runs.
VLResultBlock VLSignInReply(std::optional<std::string> password, std::function<void()> success) {
    return [password, success](const std::shared_ptr<VLResult>& result) {
        auto token = VLToken::fromJSON(result->result_data);
        token->password = password;
        VLToken::saveAsHeldToken(token);
        if (success) success();
    };
}
