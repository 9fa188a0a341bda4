#pragma once
// The rule every cloud operation follows, as data: the path, the token mode, the parameters with
// their kinds, an optional image part, and a reply kind that turns the envelope into what the
// caller's success block receives. One runner carries every operation.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/Image.h"
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLIOTTool.h"
#include "sdk/Model/VLResult.h"

enum class VLTokenMode {
    Placeholder,          // "token" always asked for; no token held fails with 10002
    PlaceholderWhenHeld,  // asked for only while a token is held
    Live,                 // the held token's value itself; none held counts as a missing argument
    None,
};

struct VLParam {
    std::string key;
    std::optional<std::string> value;  // none: absent
    bool required = false;
    // Given, but with no text it can travel as: a missing argument whether required or not, so that
    // a value the caller gave is never dropped in silence.
    bool unusable = false;
};

// An object argument: missing when none.
VLParam VLRequired(const std::string& key, const std::optional<std::string>& value);
// Sent only when present.
VLParam VLOptional(const std::string& key, const std::optional<std::string>& value);
// An account password: travels as the lower-case MD5 of its text.
VLParam VLRequiredPassword(const std::string& key, const std::optional<std::string>& password);
VLParam VLOptionalPassword(const std::string& key, const std::optional<std::string>& password);

// How an integer travels as decimal text.
enum class VLIntegerFormat {
    Long,       // "%ld": the 64-bit value
    Int,        // "%d": the value as a 32-bit integer
    TwoDigits,  // "%.2d": as "%d", with at least two digits, zero-padded ("01", "12", "-01")
};
std::string VLInteger(long long value, VLIntegerFormat format = VLIntegerFormat::Long);
// Missing when 0.
VLParam VLRequiredInteger(const std::string& key, long long value, VLIntegerFormat format = VLIntegerFormat::Long);
// Sent only when not 0.
VLParam VLOptionalInteger(const std::string& key, long long value, VLIntegerFormat format = VLIntegerFormat::Long);
// Always sent, 0 included.
VLParam VLAlways(const std::string& key, const std::string& value);
// A boolean: never missing; YES travels as "1", NO as "0".
VLParam VLBoolean(const std::string& key, bool value);
// A key the operation always sends with one value of its own (not an argument).
VLParam VLFixed(const std::string& key, const std::string& value);
// A value sent as JSON text: a text unchanged, any other value serialised. A value that cannot be
// serialised (text that is not UTF-8) is unusable.
VLParam VLRequiredJSONText(const std::string& key, const std::optional<nlohmann::json>& value);
VLParam VLOptionalJSONText(const std::string& key, const std::optional<nlohmann::json>& value);
// The JSON text of a value as those parameters send it; none when it cannot be serialised.
std::optional<std::string> VLJSONText(const nlohmann::json& value);

// The square an upload's image is redrawn into: the account, device and lighting uploads use 250
// points, the cooking-appliance menus 500.
inline constexpr int VLUploadSide = 250;
inline constexpr int VLMenuUploadSide = 500;

struct VLImagePart {
    std::shared_ptr<platform::Image> image;  // none: no part
    std::string name;
    int side = VLUploadSide;
    bool required = false;
};

struct VLOperation {
    VLOperation(std::string path, VLTokenMode token, std::vector<VLParam> params)
        : path(std::move(path)), token(token), params(std::move(params)) {}

    std::string path;
    VLTokenMode token = VLTokenMode::Placeholder;
    std::vector<VLParam> params;
    std::optional<VLImagePart> upload;
    // Groups of optional keys of which at least one must be given.
    std::vector<std::vector<std::string>> atLeastOneOf;
    // Some uploads test for a held token themselves, before anything is drawn: none held counts as a
    // missing argument (40001), not as the pipeline's "need token".
    bool requiresHeldToken = false;
    // A condition beyond the single arguments (for example "a device with an identifier").
    bool otherArgumentsPresent = true;
};

// Runs `operation`: a missing argument calls `failure` at once (and nothing else), otherwise the
// request is sent and `reply` or `failure` runs once with the outcome. An upload whose image is
// empty or cannot be encoded counts as a missing argument: nothing is sent. A success reply that
// `check` refuses is a failure for the call and the global handlers alike.
void VLRun(const VLOperation& operation, VLResultBlock reply, VLErrorBlock failure, VLReplyCheck check = nullptr);

// Reply kinds: each calls the caller's block (when there is one) exactly once per success reply,
// and reads a payload of another shape as nil or an empty list, never as an error.
using VLJSONBlock = std::function<void(const nlohmann::json&)>;
VLResultBlock VLEmptyReply(std::function<void()> success);
VLResultBlock VLEnvelopeReply(VLResultBlock success);
VLResultBlock VLPayloadReply(VLJSONBlock success);
VLResultBlock VLNilReply(VLJSONBlock success);
// The value under `key` of the payload; null when the payload is no object or lacks the key.
VLResultBlock VLMemberReply(const std::string& key, VLJSONBlock success);
// The value under `key` read as a key-value lookup: of an object its member, of a list the list of
// each element's member (null for an element that is no object or lacks it); null otherwise.
VLResultBlock VLKeyValueMemberReply(const std::string& key, VLJSONBlock success);
// The devices of every group of the payload list ("devices" of each group), in order; an empty
// list for any other payload.
VLResultBlock VLDeviceGroupsReply(VLRecordListBlock<VLDevice> success);

// A count beside a page of records, read leniently: a number, a text of digits (its leading
// integer), a boolean as 1 or 0; anything else, or no such member, gives 0.
long long VLCount(const nlohmann::json& payload, const std::string& key);

// One record from the payload object; none when the payload is no object.
template <class Record>
VLResultBlock VLRecordReply(VLRecordBlock<Record> success) {
    return [success](const std::shared_ptr<VLResult>& result) {
        if (success) success(Record::objectWithKeyValues(result->result_data));
    };
}

// Records from the payload array; anything else gives an empty list.
template <class Record>
VLResultBlock VLRecordListReply(VLRecordListBlock<Record> success) {
    return [success](const std::shared_ptr<VLResult>& result) {
        if (success) success(Record::objectArrayWithKeyValuesArray(result->result_data));
    };
}

// Records from a list; nil (none) when the value is no list.
template <class Record>
VLOptionalRecords<Record> VLRecordsOrNil(const nlohmann::json& list) {
    if (!list.is_array()) return std::nullopt;
    return Record::objectArrayWithKeyValuesArray(list);
}

// Records from the payload array; nil when the payload is no array.
template <class Record>
VLResultBlock VLRecordListOrNilReply(VLOptionalRecordListBlock<Record> success) {
    return [success](const std::shared_ptr<VLResult>& result) {
        if (success) success(VLRecordsOrNil<Record>(result->result_data));
    };
}

// The list under the member `key` of the payload object; nil when the payload is no object or
// the member is no list.
template <class Record>
VLOptionalRecords<Record> VLMemberRecords(const nlohmann::json& payload, const std::string& key) {
    if (!payload.is_object()) return std::nullopt;
    auto it = payload.find(key);
    return it == payload.end() ? std::nullopt : VLRecordsOrNil<Record>(*it);
}

// Records from the list under the member `key` of the payload ("datas"); nil when there is none.
template <class Record>
VLResultBlock VLMemberRecordsReply(const std::string& key, VLOptionalRecordListBlock<Record> success) {
    return [key, success](const std::shared_ptr<VLResult>& result) {
        if (success) success(VLMemberRecords<Record>(result->result_data, key));
    };
}

// A page: the records under "datas" and the named counts of the payload, in the given order.
template <class Record>
VLResultBlock VLPagedReply(const std::string& count, VLPagedBlock<Record> success) {
    return [count, success](const std::shared_ptr<VLResult>& result) {
        const auto& data = result->result_data;
        if (success) success(VLMemberRecords<Record>(data, "datas"), VLCount(data, count));
    };
}

template <class Record>
VLResultBlock VLPagedReply(const std::string& first, const std::string& second, VLPagedTwoCountBlock<Record> success) {
    return [first, second, success](const std::shared_ptr<VLResult>& result) {
        const auto& data = result->result_data;
        if (success) success(VLMemberRecords<Record>(data, "datas"), VLCount(data, first), VLCount(data, second));
    };
}

// Stores the token of a sign-in reply (with `password` for the push channel), then calls
// `success`. It goes with the check VLIOTTool::requireAccessToken, which makes a reply without an
// access token the call's failure before anything is stored. Every operation that signs in stores
// its token through this alone (VLToken::saveAsHeldToken), so each sign-in starts its token's
// refresh afresh.
VLResultBlock VLSignInReply(std::optional<std::string> password, std::function<void()> success);
