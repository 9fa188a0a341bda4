// Local-only helpers, enabled by --test-endpoints: read the last SMS code, make the demo account
// and its device, register devices as the maker would, and move the cloud's clock.
#include "localcloud/cloud/Api.h"
#include "localcloud/cloud/CloudConfig.h"
#include "localcloud/cloud/Store.h"
#include "localcloud/common/DevicePath.h"
#include "localcloud/common/Hashing.h"

namespace localcloud {

namespace {
std::optional<ApiReply> registerDevice(Store& store, const ApiRequest& r) {
    if (auto missing = requireParameters(r, {"device_id", "device_key"})) return missing;
    if (!isDeviceId(*r.get("device_id"))) return ApiReply::fail(result::kBadParameter, "device_id");
    if (r.get("device_key")->size() < 8) return ApiReply::fail(result::kBadParameter, "device_key too short");
    const std::string* type = r.get("type");
    store.registerDevice(*r.get("device_id"), type ? *type : "1", PasswordHash::make(*r.get("device_key")));
    if (const auto* online = r.get("online"); online && *online == "1") store.setDeviceOnline(*r.get("device_id"), true);
    return std::nullopt;
}
}  // namespace

void addTestRoutes(ApiRoutes& routes, ApiContext& c) {
    routes["/sms_code"] = {TokenMode::None, [&c](const ApiRequest& r) {
        if (auto missing = requireParameters(r, {"mobile"})) return *missing;
        auto ticket = c.store.latestTicketFor(*r.get("mobile"));
        if (!ticket) return ApiReply::fail(result::kTicketInvalid, "no code sent");
        return ApiReply::ok(nlohmann::json{{"ticket", ticket->ticket}, {"code", ticket->code}});
    }};

    routes["/device/register"] = {TokenMode::None, [&c](const ApiRequest& r) {
        if (auto refused = registerDevice(c.store, r)) return *refused;
        return ApiReply::ok();
    }};

    routes["/demo"] = {TokenMode::None, [&c](const ApiRequest& r) {
        if (auto missing = requireParameters(r, {"mobile", "password", "device_id", "device_key"})) return *missing;
        const std::string& mobile = *r.get("mobile");
        auto account = c.store.accountByMobile(mobile);
        std::int64_t accountId = 0;
        PasswordHash password = PasswordHash::make(md5Hex(*r.get("password")));
        if (account) {
            accountId = account->id;
            c.store.setPassword(accountId, password);
        } else {
            Account created;
            created.mobile = mobile;
            created.areaCode = r.get("area_code") ? *r.get("area_code") : "86";
            created.password = password;
            created.userDigit = randomDigits(8);
            accountId = c.store.createAccount(created);
        }
        if (auto refused = registerDevice(c.store, r)) return *refused;
        auto device = c.store.device(*r.get("device_id"));
        if (device->owner && *device->owner != accountId) c.store.unbindDevice(device->deviceId);
        if (!device->owner || *device->owner != accountId) {
            device->title = r.get("title") ? *r.get("title") : "";
            c.store.bindDevice(*device, accountId);
        }
        return ApiReply::ok(nlohmann::json{{"mobile", mobile}, {"device_id", device->deviceId}});
    }};

    routes["/clock/advance"] = {TokenMode::None, [&c](const ApiRequest& r) {
        if (auto missing = requireParameters(r, {"seconds"})) return *missing;
        c.store.advanceClock(std::stoll(*r.get("seconds")));
        return ApiReply::ok(nlohmann::json{{"now", c.store.now()}});
    }};
}

}  // namespace localcloud
