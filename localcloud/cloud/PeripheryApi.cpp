// What a person meets beyond sign-in and devices: the app and firmware update checks, the feedback
// types and the feedback itself (stored), the pushed-message list and the market text.
#include <cctype>
#include <memory>

#include "localcloud/cloud/Api.h"
#include "localcloud/cloud/CloudConfig.h"
#include "localcloud/cloud/FeedbackStore.h"
#include "localcloud/cloud/Store.h"
#include "localcloud/cloud/StoreLookup.h"
#include "localcloud/common/Utf8Prefix.h"

namespace localcloud {

namespace {

// Bytes kept of each text, cut where a character begins.
constexpr std::size_t kMaxFeedback = 2000;
// The contact fields, email and mobile, share this smaller limit; the feedback content uses the
// larger one above.
constexpr std::size_t kMaxContact = 64;

// Versions ordered by digit runs as numbers (1.10 after 1.9), as the store orders them.
bool isNewer(const std::string& candidate, const std::string& installed) {
    // i walks candidate and j walks installed separately, because digit runs of different lengths
    // compare by value. For example, "1.10" against "1.9" reads runs 1 and 1, then equal dots,
    // then runs 10 and 9, so 10 > 9 makes candidate newer.
    size_t i = 0, j = 0;
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    while (i < candidate.size() && j < installed.size()) {
        if (digit(candidate[i]) && digit(installed[j])) {
            // Each run is read whole, so leading zeros drop out: "1.05" and "1.5" compare equal at
            // that run.
            unsigned long long a = 0, b = 0;
            while (i < candidate.size() && digit(candidate[i]))
                a = a * 10 + static_cast<unsigned>(candidate[i++] - '0');
            while (j < installed.size() && digit(installed[j]))
                b = b * 10 + static_cast<unsigned>(installed[j++] - '0');
            if (a != b) return a > b;
        } else if (candidate[i] != installed[j]) {
            return candidate[i] > installed[j];
        } else {
            ++i;
            ++j;
        }
    }
    // If everything compared equal, candidate is newer only when it has characters left after
    // installed ran out. So "1.2.1" is newer than "1.2", while equal strings give false.
    return i < candidate.size() && j >= installed.size();
}

// An absent parameter gives an empty string rather than a failure, which keeps email and mobile
// optional.
std::string optionalText(const ApiRequest& r, const char* key, std::size_t limit) {
    const std::string* value = r.get(key);
    return value ? std::string(utf8Prefix(*value, limit)) : "";
}

// Allowing 1 to 9 digits only means the std::stoi call after this check gets text that fits an int
// and cannot throw. Signs, spaces and empty text are refused.
bool isNumber(const std::string& text) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

void addPeripheryRoutes(ApiRoutes& routes, ApiContext& c) {
    // An empty storeVersion never offers an update. Without an update, the reply echoes the
    // installed version back, so version equals what the client sent.
    routes["/update/app"] = {
        TokenMode::None, [&c](const ApiRequest& r) {
            if (auto missing = requireParameters(r, {"version_code", "os"})) return *missing;
            const std::string& installed = *r.get("version_code");
            bool update = !c.config.storeVersion.empty() && isNewer(c.config.storeVersion, installed);
            nlohmann::json data = {{"update", update ? 1 : 0}, {"version", update ? c.config.storeVersion : installed}};
            if (update) {
                data["description"] = c.config.storeReleaseNotes;
                data["url"] = storePageURL(c.config);
            }
            return ApiReply::ok(data);
        }};

    // Only the device's existence is checked: a found device gets its current version as the
    // latest and update 0.
    routes["/update/hardware"] = {TokenMode::None, [&c](const ApiRequest& r) {
                                      if (auto missing = requireParameters(r, {"device_id"})) return *missing;
                                      auto device = c.store.device(*r.get("device_id"));
                                      if (!device) return ApiReply::fail(result::kDeviceNotFound, "device not found");
                                      // The simulated air cleaner runs the only firmware there is.
                                      return ApiReply::ok(nlohmann::json{{"device_id", device->deviceId},
                                                                         {"hardware_version", device->hardwareVersion},
                                                                         {"latest_version", device->hardwareVersion},
                                                                         {"update", 0}});
                                  }};

    routes["/suggestion/type_list"] = {
        TokenMode::Required, [](const ApiRequest&) {
            return ApiReply::ok(nlohmann::json::array({{{"type", 1}, {"name", "功能建议"}},
                                                       {{"type", 2}, {"name", "产品故障"}},
                                                       {{"type", 3}, {"name", "使用咨询"}},
                                                       {{"type", 4}, {"name", "其他"}}}));
        }};

    // With no stateDir, feedback goes to an in-memory SQLite database that is lost when the
    // process ends. The store is made once here and kept alive by the shared_ptr the handler
    // captures.
    std::string path = c.config.stateDir.empty() ? ":memory:" : c.config.stateDir + "/feedback.sqlite";
    auto feedback = std::make_shared<FeedbackStore>(path);
    routes["/suggestion/add"] = {
        TokenMode::Required, [&c, feedback](const ApiRequest& r) {
            if (auto missing = requireParameters(r, {"content", "type"})) return *missing;
            const std::string& type = *r.get("type");
            // The type arrives as text, so it is checked before conversion; "0" is refused here.
            if (!isNumber(type) || type == "0") {
                return ApiReply::fail(result::kBadParameter, "type must be a number above 0");
            }
            // Emptiness is checked on the raw value; the stored content is then cut to
            // kMaxFeedback bytes.
            if (r.get("content")->empty()) {
                return ApiReply::fail(result::kBadParameter, "content is empty");
            }
            feedback->add({r.accountId, std::stoi(type), optionalText(r, "content", kMaxFeedback),
                           optionalText(r, "email", kMaxContact), optionalText(r, "mobile", kMaxContact),
                           c.store.now()});
            return ApiReply::ok();
        }};

    routes["/msgpush/list"] = {TokenMode::Required, [&c](const ApiRequest& r) {
                                   // Any page other than exactly "1" returns an empty array, so a
                                   // client paging forward stops after the first page.
                                   if (auto missing = requireParameters(r, {"page"})) return *missing;
                                   nlohmann::json messages = nlohmann::json::array();
                                   // One message, on the first page: the stand-in pushes nothing else.
                                   if (*r.get("page") == "1") {
                                       // push_time is c.store.now() multiplied by 1000 and sent as
                                       // a string, not as a JSON number.
                                       messages.push_back({{"msg_id", 1},
                                                           {"title", "Welcome"},
                                                           {"push_describe", "Your air cleaner is ready to add."},
                                                           {"push_time", std::to_string(c.store.now() * 1000)},
                                                           {"push_type", 1},
                                                           {"icon_url", ""},
                                                           {"image_url", ""},
                                                           {"link_url", ""}});
                                   }
                                   return ApiReply::ok(messages);
                               }};

    // The configured market text is returned through ApiReply::plainText rather than ApiReply::ok,
    // and no token is required.
    routes["/common/market"] = {TokenMode::None,
                                [&c](const ApiRequest&) { return ApiReply::plainText(c.config.marketText); }};
}

}  // namespace localcloud
