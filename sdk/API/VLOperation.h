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
};

// An object argument: missing when none.
VLParam VLRequired(const std::string& key, const std::optional<std::string>& value);
// Sent only when present.
VLParam VLOptional(const std::string& key, const std::optional<std::string>& value);
// An account password: travels as the lower-case MD5 of its text.
VLParam VLRequiredPassword(const std::string& key, const std::optional<std::string>& password);
VLParam VLOptionalPassword(const std::string& key, const std::optional<std::string>& password);
// Integers as decimal text: "%ld" for 64-bit values, "%d" for 32-bit ones.
std::string VLInteger(long long value);
// Missing when 0.
VLParam VLRequiredInteger(const std::string& key, long long value);
// Sent only when not 0.
VLParam VLOptionalInteger(const std::string& key, long long value);
// Always sent, 0 included.
VLParam VLAlways(const std::string& key, const std::string& value);

struct VLImagePart {
    std::shared_ptr<platform::Image> image;  // none: no part
    std::string name;
    int side = 250;
    bool required = false;
};

struct VLOperation {
    VLOperation(std::string path, VLTokenMode token, std::vector<VLParam> params)
        : path(std::move(path)), token(token), params(std::move(params)) {}

    std::string path;
    VLTokenMode token = VLTokenMode::Placeholder;
    std::vector<VLParam> params;
    std::optional<VLImagePart> upload;
    // A condition beyond the single arguments (for example "a device with an identifier").
    bool otherArgumentsPresent = true;
};

// Runs `operation`: a missing argument calls `failure` at once (and nothing else), otherwise the
// request is sent and `reply` or `failure` runs once with the outcome.
void VLRun(const VLOperation& operation, VLResultBlock reply, VLErrorBlock failure);

// Reply kinds: each calls the caller's block (when there is one) exactly once per success reply.
using VLJSONBlock = std::function<void(const nlohmann::json&)>;
VLResultBlock VLEmptyReply(std::function<void()> success);
VLResultBlock VLEnvelopeReply(VLResultBlock success);
VLResultBlock VLPayloadReply(VLJSONBlock success);
VLResultBlock VLNilReply(VLJSONBlock success);
// The value under `key` of the payload; null when the payload is no object or lacks the key.
VLResultBlock VLMemberReply(const std::string& key, VLJSONBlock success);

template <class Record>
using VLRecordBlock = std::function<void(const std::shared_ptr<Record>&)>;
template <class Record>
using VLRecordListBlock = std::function<void(const std::vector<std::shared_ptr<Record>>&)>;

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

// Stores the token of a sign-in reply (with `password` for the push channel), then calls
// `success`. A reply without an access token is reported to `failure` and stores nothing.
VLResultBlock VLSignInReply(std::optional<std::string> password, std::function<void()> success, VLErrorBlock failure);
