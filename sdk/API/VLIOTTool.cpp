/*
 * Builds, signs and posts API requests and routes their replies. Each postWithURL overload hands
 * its arguments to send, which picks the target URL, refuses a token bound for another origin and
 * asks processParamers for the full parameter set before posting it form-encoded or multipart.
 * processParamers adds the common parameters, replaces the token marker with the held token and
 * signs the set with vlCreateVEDUVAutograph, which must run last because it hashes every other
 * entry. A reply goes to handleSuccessResponse, which decodes it with resultFromResponse and
 * passes it either to the success handlers or, through errorFromResult, to handleFailureError,
 * which calls the global failure handler, the call's block and, for token error codes, the
 * token-error handler, in that order.
 */
#include "sdk/API/VLIOTTool.h"

#include <atomic>
#include <charconv>
#include <mutex>

#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/DeviceIdentity.h"
#include "platform/TextEncoding.h"
#include "sdk/Account/VLToken.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Model/VLJSONValue.h"
#include "sdk/Model/VLResultCode.h"
#include "sdk/Tool/NSString+VLCategory.h"
#include "sdk/Tool/VLLog.h"
#include "sdk/Tool/VLNetworking.h"
#include "sdk/Tool/VLTool.h"
#include "sdk/Tool/VLUntils.h"

namespace VLIOTTool {

namespace {

// Requests to this path are signed with checkToken false, so building them never calls the
// manager's checkToken.
constexpr const char* kRefreshPath = "/user/refresh_token";
// The platform's time zone "UTC+0800", fixed so that no local zone database changes it.
constexpr int kServerOffsetSeconds = 8 * 3600;

// Reads one key of the bundle's info dictionary as text: a string as it stands, a number in its
// JSON form (12 gives "12"), and a missing bundle, a missing key or any other type gives an empty
// string.
std::string infoText(const std::shared_ptr<platform::Bundle>& bundle, const char* key) {
    if (!bundle) return "";
    auto value = bundle->objectForInfoDictionaryKey(key);
    if (value && value->is_string()) return value->get<std::string>();
    if (value && value->is_number()) return value->dump();
    return "";
}

// What every request carries that does not change while the process runs, worked out once for the
// device identity and the main bundle in use (tests put in others).
struct FixedValues {
    std::weak_ptr<platform::DeviceIdentity> identity;
    std::weak_ptr<platform::Bundle> bundle;
    std::string client;
    std::string clientVersion;
};

// Returns a copy of the cached values and rebuilds them only when the identity or the main bundle
// differs from the pair seen last. The pointers are weak, so a destroyed identity or bundle also
// forces a rebuild. The mutex covers the whole compare-and-rebuild, and the cache is allocated
// once and never freed, so it stays usable during static destruction.
FixedValues fixedValues(const std::shared_ptr<platform::DeviceIdentity>& identity) {
    static std::mutex mutex;  // requests are built on any thread
    static auto* cached = new FixedValues();
    auto bundle = platform::Bundle::main();
    std::lock_guard lock(mutex);
    if (cached->identity.lock() != identity || cached->bundle.lock() != bundle) {
        cached->identity = identity;
        cached->bundle = bundle;
        // client joins the device model and the system version with a comma, and clientVersion
        // does the same for the short version and the build number, so "2.1" and "45" give
        // "2.1,45".
        cached->client = VLTool::getDeviceModel() + "," + identity->systemVersion();
        cached->clientVersion =
            infoText(bundle, "CFBundleShortVersionString") + "," + infoText(bundle, "CFBundleVersion");
    }
    return *cached;
}

// The text hashed into "request_id": the identifier, the time to the hundredth, and a number of its
// own, so that two requests of the same hundredth differ.
std::string requestIdText(const std::string& imei, const std::string& requestTime) {
    // The atomic counter gives every call in the process its own suffix, even across threads. The
    // post-increment makes the first call use 0.
    static std::atomic<unsigned long long> sequence{0};
    return imei + requestTime + std::to_string(sequence++);
}

// Accepts a result code either as a JSON integer or as a decimal text that parses completely.
// "10003" gives 10003, while "10003x", " 1", "+1", an empty text, a float such as 1.0 and an
// out-of-range text all give none.
std::optional<long long> integerCode(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    long long code = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return code;
}

// Shared body of the three postWithURL overloads. A null formDataArray means form-encoded, and a
// non-null one means multipart, even when the vector is empty.
void send(const std::string& url, const std::optional<VLParameters>& parameters,
          const std::vector<std::shared_ptr<VLFormData>>* formDataArray, VLResultBlock success, VLErrorBlock failure,
          VLReplyCheck check) {
    auto manager = VLAPIManager::shareAPIManager();
    // A url counts as full when "http" appears anywhere in it, not only at the start. Any other
    // url is appended to the base URL, so "/user/info" becomes baseURL + "/user/info".
    bool fullURL = url.find("http") != std::string::npos;
    std::string target = fullURL ? url : manager->baseURL() + url;
    bool carriesToken = parameters && parameters->count("token");
    // Only full URLs need the origin comparison, because a path is always joined to the base URL
    // and so shares its origin.
    if (carriesToken && fullURL && VLNetworking::originOf(target) != VLNetworking::originOf(manager->baseURL())) {
        // The user's token is only ever sent to the API server itself.
        VLLog::log("token refused for %s", target.c_str());
        handleFailureError({"token is only sent to the API server", platform::URLError::BadURL, nullptr}, failure);
        return;
    }
    // None comes back only when the set asks for a token and none is held. That is reported as
    // NeedToken, and nothing is sent.
    auto signedParameters = processParamers(parameters, url != kRefreshPath);
    if (!signedParameters) {
        handleFailureError({"need token", VLResultCode::NeedToken, nullptr}, failure);
        return;
    }
    // The callbacks capture the blocks by value because the transport calls them after send has
    // returned.
    auto onData = [success, failure, check](const std::string& bytes) {
        handleSuccessResponse(bytes, success, failure, check);
    };
    auto onError = [failure](const platform::Error& error) { handleFailureError(error, failure); };
    if (formDataArray) {
        VLNetworking::postURL(target, *signedParameters, *formDataArray, onData, onError);
    } else {
        VLNetworking::postURL(target, *signedParameters, onData, onError);
    }
}

}  // namespace

void postWithURL(const std::string& url, const std::optional<VLParameters>& parameters, VLResultBlock success,
                 VLErrorBlock failure, VLReplyCheck check) {
    send(url, parameters, nullptr, std::move(success), std::move(failure), std::move(check));
}

void postWithURL(const std::string& url, const std::optional<VLParameters>& parameters,
                 const std::vector<std::shared_ptr<VLFormData>>& formDataArray, VLResultBlock success,
                 VLErrorBlock failure) {
    send(url, parameters, &formDataArray, std::move(success), std::move(failure), nullptr);
}

void postWithURL(const std::string& url, const std::optional<VLParameters>& parameters,
                 const std::optional<std::vector<std::shared_ptr<VLFormData>>>& formDataArray, VLResultBlock success,
                 VLErrorBlock failure, VLReplyCheck check) {
    send(url, parameters, formDataArray ? &*formDataArray : nullptr, std::move(success), std::move(failure),
         std::move(check));
}

// Starts from the caller's set, or an empty one. The common keys are assigned rather than
// inserted, so a caller's own values for them are overwritten.
std::optional<VLParameters> processParamers(const std::optional<VLParameters>& parameters, bool checkToken) {
    auto manager = VLAPIManager::shareAPIManager();
    auto identity = platform::DeviceIdentity::current();
    std::string imei = identity->identifierForVendor();
    auto fixed = fixedValues(identity);
    // timestamp is the wall clock rendered at the fixed offset, so 00:30 UTC appears as 08:30:00.
    // requestTime uses the local zone as fourteen digits followed by the hundredths from
    // hundredthsOf.
    auto timestamp = VLUntils::formatDate(platform::Clock::wallNow(), "%Y-%m-%d %H:%M:%S", kServerOffsetSeconds);
    auto localNow = platform::Clock::wallNow();
    auto requestTime = VLUntils::formatDate(localNow, "%Y%m%d%H%M%S", std::nullopt) + VLUntils::hundredthsOf(localNow);

    // value_or makes a copy, so the caller's set is never modified.
    VLParameters set = parameters.value_or(VLParameters{});
    // A caller's "sign" would otherwise be signed over and then overwritten.
    set.erase("sign");
    set["app_key"] = manager->appKey();
    set["company_id"] = manager->companyID();
    set["location"] = manager->location();
    set["format"] = manager->format();
    set["timestamp"] = timestamp;
    set["imei"] = imei;
    set["language"] = manager->language();
    set["client"] = std::move(fixed.client);
    set["client_version"] = std::move(fixed.clientVersion);
    set["network"] = VLTool::getNetWorkStates();
    // request_id is the upper-case MD5 of imei, requestTime and the sequence number, joined with
    // no separators.
    set["request_id"] = VLCategory::upperMD5(requestIdText(imei, requestTime));

    // The caller's token value is only a marker: whatever it holds is replaced by the manager's
    // token. A missing or empty held token fails the whole request before signing.
    if (set.count("token")) {
        auto token = manager->token();
        if (!token || token->empty()) {
            VLLog::log("缺少Token!");
            return std::nullopt;
        }
        set["token"] = *token;
        if (checkToken) manager->checkToken();
    }
    // sign is computed over every other entry, including token and request_id, so any entry added
    // after this line would not be covered by it.
    set["sign"] = VELMORA::vlCreateVEDUVAutograph(set);
    return set;
}

namespace {

// A reply read once: the raw bytes when they are JSON as they stand, else the bytes without control
// and format characters (which some replies carry unescaped). The "10003" check saw the raw bytes
// in the transport. A reply nested deeper than any the API sends is no reply.
nlohmann::json readReply(const std::string& bytes) {
    // The raw bytes are tried first, so a reply that already parses as an object keeps every
    // character. The filtered text is parsed only when the first result is not an object.
    auto json = VLJSONValue::parse(bytes);
    if (json.is_object()) return json;
    return VLJSONValue::parse(removeUnescapedCharacter(bytes));
}

}  // namespace

std::shared_ptr<VLResult> resultFromResponse(const std::string& bytes) { return resultFromJSON(readReply(bytes)); }

// Takes the reply by rvalue so that result_data can be moved out instead of copied. A message that
// is not a string, such as 42, is stored as its JSON text. A null or missing message leaves
// result_message empty, and a missing result_data leaves that field untouched.
std::shared_ptr<VLResult> resultFromJSON(nlohmann::json&& json) {
    if (!json.is_object()) return nullptr;
    auto codeIt = json.find("result_code");
    if (codeIt == json.end()) return nullptr;
    auto code = integerCode(*codeIt);
    if (!code) return nullptr;
    auto result = std::make_shared<VLResult>();
    result->result_code = *code;
    if (auto it = json.find("result_message"); it != json.end() && !it->is_null()) {
        result->result_message = it->is_string() ? it->get<std::string>() : platform::jsonText(*it);
    }
    if (auto it = json.find("result_data"); it != json.end()) result->result_data = std::move(*it);
    return result;
}

// On a success code the order is the check, then the global success handler, then the call's
// block. A refused check sends the reply down the failure path instead, so neither success handler
// runs. A reply that does not decode fails with invalidReplyError.
void handleSuccessResponse(const std::string& bytes, const VLResultBlock& success, const VLErrorBlock& failure,
                           const VLReplyCheck& check) {
    auto result = resultFromResponse(bytes);
    if (!result) {
        handleFailureError(invalidReplyError(), failure);
        return;
    }
    auto manager = VLAPIManager::shareAPIManager();
    if (VLResultCode::isSuccess(result->result_code)) {
        if (auto refused = check ? check(*result) : std::nullopt) {
            handleFailureError(*refused, failure);
            return;
        }
        if (auto global = manager->successHanlder()) global(result);
        if (success) success(result);
        return;
    }
    // The result is not handed on: its payload moves into the error.
    handleFailureError(errorFromResult(std::move(*result)), failure);
}

// The payload becomes the error's data only when it is a JSON object. Arrays, strings and numbers
// give null data.
platform::Error errorFromResult(const VLResult& result) {
    return {result.result_message.value_or(""), result.result_code,
            result.result_data.is_object() ? result.result_data : nlohmann::json(nullptr)};
}

platform::Error errorFromResult(VLResult&& result) {
    return {result.result_message.value_or(""), result.result_code,
            result.result_data.is_object() ? std::move(result.result_data) : nlohmann::json(nullptr)};
}

// Every failure ends here, whether it comes from the transport, decoding, a check or a server
// code. The global handler runs first, then the call's block, and the token-error handler runs
// last and only for codes that isTokenError accepts.
void handleFailureError(const platform::Error& error, const VLErrorBlock& failure) {
    auto manager = VLAPIManager::shareAPIManager();
    if (auto global = manager->failureHanlder()) global(error);
    if (failure) failure(error);
    if (VLResultCode::isTokenError(error.code)) {
        if (auto tokenError = manager->tokenErrorHanlder()) tokenError(error);
    }
}

// Walks the text as UTF-8 and keeps every character that is not a control or format character.
std::string removeUnescapedCharacter(const std::string& text) {
    auto isControlOrFormat = [](char32_t c) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;  // Cc
        static const std::pair<char32_t, char32_t> formats[] = {
            {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
            {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
            {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
            {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
            {0xE0020, 0xE007F},
        };
        for (auto [low, high] : formats) {
            if (c >= low && c <= high) return true;
        }
        return false;
    };
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // The sequence length comes from the lead byte's high bits: 0xxxxxxx gives 1, 110xxxxx
        // gives 2, 1110xxxx gives 3 and 11110xxx gives 4. Anything else, such as a continuation
        // byte, is taken as one byte. For example, a tab 0x09 is one byte below 0x20 and is
        // removed, while C3 A9 has length 2 and is kept.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // A sequence cut short by the end of the text is copied byte by byte. Its lead byte is
        // 0x80 or above, so it counts as no character and is kept.
        if (i + length > text.size()) length = 1;
        // The mask keeps the lead byte's payload bits, 0x1F for length 2, 0x0F for 3 and 0x07 for
        // 4. So C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        // A byte that starts no character is left for the JSON reader to refuse.
        bool character = length > 1 || lead < 0x80;
        if (!character || !isControlOrFormat(c)) out.append(text, i, length);
        i += length;
    }
    return out;
}

platform::Error invalidReplyError(const std::string& domain) {
    return {domain, platform::URLError::CannotDecodeContentData, nullptr};
}

// Used as the VLReplyCheck of token-issuing calls. It refuses when the decoded token's
// access_token is missing or empty.
std::optional<platform::Error> requireAccessToken(const VLResult& result) {
    auto token = VLToken::fromJSON(result.result_data);
    if (token->access_token && !token->access_token->empty()) return std::nullopt;
    return invalidReplyError("no access_token in reply");
}

// Logs before returning, so every missing-argument failure also shows in the console log.
platform::Error missRequiredParameter() {
    VLLog::log("缺少必要参数");
    return {"缺少必要参数", VLResultCode::MissingParameter, nullptr};
}

}  // namespace VLIOTTool

namespace VELMORA {

// The secret wraps the text on both ends. With secret S and entries a=1 and b=2, the hashed text
// is "Sa1b2S".
std::string vlCreateVEDUVAutograph(const VLParameters& parameters) {
    std::string secret = VLAPIManager::shareAPIManager()->appSecret();
    std::string text = secret;
    // std::map keeps its keys in byte order, the order the signature is defined on.
    for (const auto& [key, value] : parameters) text += key + value;
    text += secret;
    return VLCategory::upperMD5(text);
}

}  // namespace VELMORA
