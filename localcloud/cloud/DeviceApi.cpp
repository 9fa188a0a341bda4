// The signed-in user's devices: list, bind, rename, unbind, and control.
#include "localcloud/cloud/Api.h"
#include "localcloud/cloud/DeviceBridge.h"
#include "localcloud/cloud/Store.h"
#include "localcloud/common/DevicePath.h"

namespace localcloud {

namespace {
// Ceiling, in bytes, for the free-text fields a client may set; longer text is cut, not refused.
constexpr std::size_t kMaxText = 64;

// Both id and device_id carry the device id; online goes out as 1 or 0, not as a boolean.
nlohmann::json deviceRecord(const Device& d) {
    return {{"id", d.deviceId},
            {"device_id", d.deviceId},
            {"title", d.title},
            {"about", d.about},
            {"tags", d.tags},
            {"type", d.type},
            {"model", d.model},
            {"product_id", d.productId},
            {"hardware_version", d.hardwareVersion},
            {"company_id", std::string(kCompanyId)},
            {"online", d.online ? 1 : 0},
            {"s00", d.s00}};
}

// The device, when it exists and belongs to the caller; others' devices read as missing.
std::optional<Device> ownDevice(Store& store, const ApiRequest& r) {
    // Callers must have checked device_id with requireParameters, since it is read here without a
    // test.
    auto device = store.device(*r.get("device_id"));
    if (!device || device->owner != r.accountId) return std::nullopt;
    return device;
}

// A control value becomes the data part of a device path: no "/" or line breaks may enter it.
bool isControlValue(const std::string& value) {
    // Up to 32 letters, digits, '-', ',' or '.': "2,50.5" passes, while "a/b" and an empty value
    // fail.
    if (value.empty() || value.size() > 32) return false;
    for (char c : value) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != ',' && c != '.') return false;
    }
    return true;
}

// Exactly two digits, as "01"; "1" and "0a" fail.
bool isSensorId(const std::string& id) {
    return id.size() == 2 && std::isdigit(static_cast<unsigned char>(id[0])) &&
           std::isdigit(static_cast<unsigned char>(id[1]));
}

std::optional<std::string> optionalText(const ApiRequest& r, const char* key) {
    const std::string* value = r.get(key);
    if (value == nullptr) return std::nullopt;
    // A present value longer than kMaxText comes back cut; an absent one is nullopt, which
    // /device/modify passes on as such and /device/add turns into an empty string.
    return value->substr(0, kMaxText);
}
}  // namespace

void addDeviceRoutes(ApiRoutes& routes, ApiContext& c) {
    // The devices sit inside one object inside a one-item array: [{"devices": [...]}].
    routes["/device/list"] = {TokenMode::Required, [&c](const ApiRequest& r) {
                                  nlohmann::json devices = nlohmann::json::array();
                                  for (const auto& d : c.store.devicesOf(*r.accountId))
                                      devices.push_back(deviceRecord(d));
                                  return ApiReply::ok(nlohmann::json::array({nlohmann::json{{"devices", devices}}}));
                              }};

    routes["/device/add"] = {TokenMode::Required, [&c](const ApiRequest& r) {
                                 // Only device_id and type are required; the text fields below
                                 // default to empty.
                                 if (auto missing = requireParameters(r, {"device_id", "type"})) return *missing;
                                 auto device = c.store.device(*r.get("device_id"));
                                 // The order of checks decides the code: an unknown device gives
                                 // kDeviceNotFound, a bound one kDeviceExists even when offline,
                                 // and only then is the online state checked.
                                 if (!device) return ApiReply::fail(result::kDeviceNotFound, "设备不存在");
                                 if (device->owner) return ApiReply::fail(result::kDeviceExists, "设备已被绑定");
                                 // A device is bound only once it has joined the cloud after provisioning.
                                 if (!device->online) return ApiReply::fail(result::kDeviceOffline, "设备不在线");
                                 device->title = optionalText(r, "title").value_or("");
                                 device->model = optionalText(r, "model").value_or("");
                                 device->productId = optionalText(r, "product_id").value_or("");
                                 device->hardwareVersion = optionalText(r, "hardvare_version").value_or("");
                                 c.store.bindDevice(*device, *r.accountId);
                                 // The device is read back after binding: if it does not now
                                 // belong to the caller, the reply is kDeviceExists, as if it had
                                 // been bound already.
                                 auto bound = c.store.device(device->deviceId);
                                 if (!bound || bound->owner != r.accountId)
                                     return ApiReply::fail(result::kDeviceExists, "设备已被绑定");
                                 return ApiReply::ok();
                             }};

    routes["/device/modify"] = {TokenMode::Required, [&c](const ApiRequest& r) {
                                    if (auto missing = requireParameters(r, {"device_id", "title"})) return *missing;
                                    if (!ownDevice(c.store, r))
                                        return ApiReply::fail(result::kDeviceNotFound, "设备不存在");
                                    // The title is required and cut to kMaxText; about and tags go
                                    // on as nullopt when absent.
                                    c.store.modifyDevice(*r.get("device_id"), r.get("title")->substr(0, kMaxText),
                                                         optionalText(r, "about"), optionalText(r, "tags"));
                                    return ApiReply::ok();
                                }};

    routes["/device/delete"] = {TokenMode::Required, [&c](const ApiRequest& r) {
                                    if (auto missing = requireParameters(r, {"device_id"})) return *missing;
                                    if (!ownDevice(c.store, r))
                                        return ApiReply::fail(result::kDeviceNotFound, "设备不存在");
                                    c.store.unbindDevice(*r.get("device_id"));
                                    return ApiReply::ok();
                                }};

    routes["/sensor/control"] = {
        TokenMode::Required, [&c](const ApiRequest& r) {
            if (auto missing = requireParameters(r, {"device_id", "sensor_id", "sensor_type", "control_data"})) {
                return *missing;
            }
            auto device = ownDevice(c.store, r);
            if (!device) return ApiReply::fail(result::kDeviceNotFound, "设备不存在");
            // sensor_id is checked before control_data, so a request wrong in both reports
            // sensor_id.
            if (!isSensorId(*r.get("sensor_id"))) return ApiReply::fail(result::kBadParameter, "sensor_id");
            // The SDK sends {"value": ...} as serialised JSON; other clients may not, so anything that does
            // not parse, or a value that could reshape the device path, is refused.
            auto control = nlohmann::json::parse(*r.get("control_data"), nullptr, false);
            // A value that is not a string is refused too: {"value": 1} fails, {"value": "1"}
            // passes.
            if (!control.is_object() || !control.contains("value") || !control["value"].is_string() ||
                !isControlValue(control["value"].get<std::string>())) {
                return ApiReply::fail(result::kBadParameter, "control_data");
            }
            // Offline is checked only once the request is known to be well formed, so a bad
            // request to an offline device reports the bad parameter.
            if (!device->online) return ApiReply::fail(result::kDeviceOffline, "设备不在线");
            // sendControl is false when the bridge has no broker connection; true means the line
            // was handed to the link, not that the device acted on it.
            if (!c.bridge.sendControl(device->deviceId, *r.get("sensor_id"), control["value"].get<std::string>())) {
                return ApiReply::fail(result::kBrokerUnavailable, "推送服务不可用");
            }
            return ApiReply::ok();
        }};
}

}  // namespace localcloud
