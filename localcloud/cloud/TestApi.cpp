// Local-only helpers, enabled by --test-endpoints: read the last SMS code, make the demo account
// and its device, register devices as the maker would, and move the cloud's clock.
#include "localcloud/cloud/Api.h"
#include "localcloud/cloud/CloudConfig.h"
#include "localcloud/cloud/DemoAccount.h"
#include "localcloud/cloud/Store.h"

namespace localcloud {

namespace {
// Returns the fallback only when the key is absent; a parameter sent empty stays empty.
std::string valueOr(const ApiRequest& r, const char* key, const std::string& fallback) {
    const std::string* value = r.get(key);
    return value ? *value : fallback;
}
}  // namespace

void addTestRoutes(ApiRoutes& routes, ApiContext& c) {
    // Every helper here uses TokenMode::None, so none needs a token. This one returns the newest
    // stored ticket and its code for the number, so a local client can pass the code step without
    // a real message.
    routes["/sms_code"] = {TokenMode::None, [&c](const ApiRequest& r) {
                               if (auto missing = requireParameters(r, {"mobile"})) return *missing;
                               auto ticket = c.store.latestTicketFor(*r.get("mobile"));
                               if (!ticket) return ApiReply::fail(result::kTicketInvalid, "no code sent");
                               return ApiReply::ok(nlohmann::json{{"ticket", ticket->ticket}, {"code", ticket->code}});
                           }};

    routes["/device/register"] = {
        TokenMode::None, [&c](const ApiRequest& r) {
            if (auto missing = requireParameters(r, {"device_id", "device_key"})) return *missing;
            // registerDevice reports a refusal as text, which is passed to the client as a
            // bad-parameter failure; the online flag is then not applied.
            if (auto refused =
                    registerDevice(c.store, *r.get("device_id"), *r.get("device_key"), valueOr(r, "type", "1"))) {
                return ApiReply::fail(result::kBadParameter, *refused);
            }
            // Only the exact value "1" marks the device online, and only after registration
            // succeeded.
            if (valueOr(r, "online", "0") == "1") c.store.setDeviceOnline(*r.get("device_id"), true);
            return ApiReply::ok();
        }};

    routes["/demo"] = {TokenMode::None, [&c](const ApiRequest& r) {
                           if (auto missing = requireParameters(r, {"mobile", "password", "device_id", "device_key"}))
                               return *missing;
                           // The braced values are assigned in DemoAccount's member order, so
                           // reordering those members would silently shift them. Area code and
                           // type fall back to defaults, and the title falls back to empty.
                           DemoAccount demo{*r.get("mobile"),       valueOr(r, "area_code", "86"),
                                            *r.get("password"),     *r.get("device_id"),
                                            *r.get("device_key"),   valueOr(r, "type", "1"),
                                            valueOr(r, "title", "")};
                           // A refusal from ensureDemoAccount is returned as a bad-parameter
                           // failure, and nothing is echoed back.
                           if (auto refused = ensureDemoAccount(c.store, demo))
                               return ApiReply::fail(result::kBadParameter, *refused);
                           return ApiReply::ok(nlohmann::json{{"mobile", demo.mobile}, {"device_id", demo.deviceId}});
                       }};

    routes["/clock/advance"] = {TokenMode::None, [&c](const ApiRequest& r) {
                                    if (auto missing = requireParameters(r, {"seconds"})) return *missing;
                                    // The offset is kept in the store, so every later now() call
                                    // sees the move. For example, seconds=7200 makes the reply's
                                    // now 7200 greater than it was before the call.
                                    c.store.advanceClock(std::stoll(*r.get("seconds")));
                                    return ApiReply::ok(nlohmann::json{{"now", c.store.now()}});
                                }};
}

}  // namespace localcloud
