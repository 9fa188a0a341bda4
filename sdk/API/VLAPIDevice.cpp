// The device and sensor operations of the cloud API.
#include "platform/TextEncoding.h"
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLOperation.h"
#include "sdk/Model/VLDevice.h"
#include "sdk/Model/VLJSONValue.h"
#include "sdk/Model/VLSensor.h"

namespace VLAPI {

namespace {

// Counts a text as present only when it holds a value that is not empty, so an empty string is
// treated like no value; deviceStatusWithDevice relies on this to choose its identifier.
bool hasText(const VLText& text) { return text && !text->empty(); }

// Builds the one request shared by /sensor/add and /sensor/update, so both send the same fields.
// Device, sensor, type and name go through VLRequired; position, price and measure go through
// VLOptional. The icon travels as a separate upload part.
VLOperation sensorWrite(const char* path, const VLText& deviceID, const VLText& sensorID, const VLText& type,
                        const VLText& name, const VLImage& icon, const VLText& position, const VLText& price,
                        const VLText& measure) {
    VLOperation operation{
        path,
        VLTokenMode::Placeholder,
        {VLRequired("device_id", deviceID), VLRequired("sensor_id", sensorID), VLRequired("sensor_type", type),
         VLRequired("sensor_name", name), VLOptional("s_position", position), VLOptional("su_price", price),
         VLOptional("su_measure", measure)}};
    // The upload part is attached only when an icon is given, so a call without one sends the
    // fields alone. Its last flag is false here, whereas deviceImage and groupImage pass true.
    if (icon) operation.upload = VLImagePart{icon, "s_icon", VLUploadSide, false};
    return operation;
}

}  // namespace

// Sends no request fields. VLDeviceGroupsReply turns the reply into the device-group list that
// success receives.
void deviceLiseSuccess(VLDeviceListBlock success, VLErrorBlock failure) {
    VLRun({"/device/list", VLTokenMode::Placeholder, {}}, VLDeviceGroupsReply(std::move(success)), failure);
}

// The signature order differs from the request order: title is second in the signature but last in
// the request. Only the device identifier and the type go through VLRequired.
void deviceAddWithDeviceID(const VLText& deviceID, const VLText& title, const VLText& type, const VLText& model,
                           const VLText& productID, const VLText& hardwareVersion, VLVoidBlock success,
                           VLErrorBlock failure) {
    VLRun({"/device/add",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("type", type), VLOptional("model", model),
            VLOptional("product_id", productID), VLOptional("hardvare_version", hardwareVersion),
            VLOptional("title", title)}},
          VLEmptyReply(std::move(success)), failure);
}

void deviceModifyWithDeviceID(const VLText& deviceID, const VLText& title, const VLText& about, const VLText& tags,
                              VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/device/modify",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("title", title), VLOptional("about", about),
            VLOptional("tags", tags)}},
          VLEmptyReply(std::move(success)), failure);
}

void deviceDeleteWithDeviceID(const VLText& deviceID, VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/device/delete", VLTokenMode::Placeholder, {VLRequired("device_id", deviceID)}},
          VLEmptyReply(std::move(success)), failure);
}

// The upload part is set on every call here, whereas sensorWrite attaches its icon only when one
// is present. The reply goes through VLNilReply rather than a payload reply.
void deviceImage(const VLImage& image, const VLText& deviceID, VLValueBlock success, VLErrorBlock failure) {
    VLOperation operation{"/device/image", VLTokenMode::Placeholder, {VLRequired("device_id", deviceID)}};
    operation.upload = VLImagePart{image, "image", VLUploadSide, true};
    VLRun(operation, VLNilReply(std::move(success)), failure);
}

// Hands success a new device built from the given device's fields with the status reply laid over
// them. The identifier comes from ID when it has text, otherwise from device_id. For example, if
// ID is empty and device_id is "d1", the request sends "d1". With a null device, or with neither
// field set, the identifier has no value and is still passed to VLRequired.
void deviceStatusWithDevice(const std::shared_ptr<VLDevice>& device, VLDeviceBlock Success, VLErrorBlock failure) {
    VLText identifier;
    if (device && hasText(device->ID)) {
        identifier = device->ID;
    } else if (device && hasText(device->device_id)) {
        identifier = device->device_id;
    }
    // given is its own value and is captured by value, so the callback merges onto this snapshot,
    // not onto what the device holds when the reply arrives. A null device gives an empty object.
    nlohmann::json given = device ? device->keyValues() : nlohmann::json::object();
    VLOperation operation{"/device/status", VLTokenMode::Placeholder, {VLRequired("device_id", identifier)}};
    VLRun(
        operation,
        [Success, given](const std::shared_ptr<VLResult>& result) {
            // Without a success block, the reply is never parsed.
            if (!Success) return;
            const nlohmann::json* reply = &result->result_data;
            nlohmann::json parsed;
            // The result data may arrive as JSON text. It is parsed into parsed, which lives until
            // the callback ends, so reply can keep pointing at it.
            if (reply->is_string()) {
                parsed = VLJSONValue::parse(reply->get_ref<const std::string&>());
                reply = &parsed;
            }
            // A reply that is not an object, such as an array, a number, or text that parses to no
            // object, reaches success as nullptr instead of a device.
            if (!reply->is_object()) {
                Success(nullptr);
                return;
            }
            // The given device stays as it is; the merge makes a new record. A status text in the
            // reply brings its own status list: the given device's list belongs to its old text.
            nlohmann::json merged = given;
            // Example: given holds s00 "a" and s00Array [1,2], and the reply holds only s00 "b".
            // s00Array is erased first, so the result has s00 "b" and no list. If the reply
            // carries s00Array as well, nothing is erased and the reply's list is used.
            if (reply->contains("s00") && !reply->contains("s00Array")) merged.erase("s00Array");
            // Reply keys overwrite given keys one level deep only. A nested object in the reply
            // replaces the given one whole, and keys missing from the reply keep their given
            // values.
            for (auto it = reply->begin(); it != reply->end(); ++it) merged[it.key()] = it.value();
            Success(VLDevice::objectWithKeyValues(merged));
        },
        failure);
}

void deviceShareWithDeviceID(const VLText& deviceID, const VLText& mobile, const VLText& areaCode, VLVoidBlock success,
                             VLErrorBlock failure) {
    VLRun({"/device/share",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("mobile", mobile), VLOptional("area_code", areaCode)}},
          VLEmptyReply(std::move(success)), failure);
}

void deviceShareListWithDeviceID(const VLText& deviceID, VLValueBlock success, VLErrorBlock failure) {
    VLRun({"/device/share_list", VLTokenMode::Placeholder, {VLRequired("device_id", deviceID)}},
          VLPayloadReply(std::move(success)), failure);
}

// Unlike the other delete calls in these files, success here receives the reply payload rather
// than nothing.
void deviceShareDeleteWithDeviceID(const VLText& deviceID, const VLText& targetUserID, VLValueBlock success,
                                   VLErrorBlock failure) {
    VLRun({"/device/share_delete",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("target_user_id", targetUserID)}},
          VLPayloadReply(std::move(success)), failure);
}

// Only the mac member of the reply reaches success, through VLMemberReply. The second argument of
// the two-value block is always nullptr, and the wrapper skips the call when success is empty.
void deviceInfoWithBarcode(const VLText& barcode, VLTwoValueBlock success, VLErrorBlock failure) {
    VLRun({"/device/barcode_info", VLTokenMode::Placeholder, {VLRequired("bar_code", barcode)}},
          VLMemberReply("mac",
                        [success](const nlohmann::json& mac) {
                            if (success) success(mac, nullptr);
                        }),
          failure);
}

void deviceShareAllListSuccess(VLValueBlock success, VLErrorBlock failure) {
    VLRun({"/device/share_all", VLTokenMode::Placeholder, {}}, VLPayloadReply(std::move(success)), failure);
}

void sensorListWithDeviceID(const VLText& deviceID, const VLText& sensorType, VLSensorListBlock success,
                            VLErrorBlock failure) {
    VLRun({"/sensor/list",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLOptional("sensor_type", sensorType)}},
          VLRecordListReply<VLSensor>(std::move(success)), failure);
}

// All four fields go through VLRequired, and the control data is sent exactly as passed. Callers
// holding a plain value use the overload below, which builds this text.
void sensorControlWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& sensorType,
                               const VLText& contolData, VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/sensor/control",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("sensor_id", sensorID), VLRequired("sensor_type", sensorType),
            VLRequired("control_data", contolData)}},
          VLEmptyReply(std::move(success)), failure);
}

// The value always stays a JSON string: "42" becomes a value member holding the string "42", not
// the number 42, and nlohmann escapes any quote or backslash inside it.
std::string controlText(const std::string& value) {
    // Serialised, not formatted, so that a quote in the value cannot add keys.
    return platform::jsonText(nlohmann::json{{"value", value}});
}

// This overload fixes the sensor type to "1" and builds the control data through controlText.
// std::string("1") converts to VLText, which selects the four-text overload above.
void sensorControlWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& value, VLVoidBlock success,
                               VLErrorBlock failure) {
    // A missing value is a missing argument: "(null)" must never reach the device.
    sensorControlWithDeviceID(deviceID, sensorID, std::string("1"), value ? VLText(controlText(*value)) : std::nullopt,
                              std::move(success), std::move(failure));
}

// Add and update build their request through sensorWrite and differ only in path.
void sensorAddWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& type, const VLText& name,
                           const VLImage& icon, const VLText& position, const VLText& price, const VLText& measure,
                           VLVoidBlock success, VLErrorBlock failure) {
    VLRun(sensorWrite("/sensor/add", deviceID, sensorID, type, name, icon, position, price, measure),
          VLEmptyReply(std::move(success)), failure);
}

void sensorUpdateWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& type, const VLText& name,
                              const VLImage& icon, const VLText& position, const VLText& price, const VLText& measure,
                              VLVoidBlock success, VLErrorBlock failure) {
    VLRun(sensorWrite("/sensor/update", deviceID, sensorID, type, name, icon, position, price, measure),
          VLEmptyReply(std::move(success)), failure);
}

void sensorDeleteWithDeviceID(const VLText& deviceID, const VLText& sensorID, VLVoidBlock success,
                              VLErrorBlock failure) {
    VLRun({"/sensor/delete",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("sensor_id", sensorID)}},
          VLEmptyReply(std::move(success)), failure);
}

// Only the value member of the reply reaches success, through VLMemberReply.
void sensorDataWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& sensorType,
                            VLValueBlock success, VLErrorBlock failure) {
    VLRun(
        {"/sensor/data",
         VLTokenMode::Placeholder,
         {VLRequired("device_id", deviceID), VLRequired("sensor_id", sensorID), VLRequired("sensor_type", sensorType)}},
        VLMemberReply("value", std::move(success)), failure);
}

}  // namespace VLAPI
