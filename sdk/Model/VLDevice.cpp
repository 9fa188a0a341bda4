/*
 * Gives VLDevice its table of JSON keys and properties, and derives the status list from the
 * status text. The table is built once on the first call. The "id" and "s00" entries name their
 * key explicitly, and "s00" goes through the s00 getter and setS00, so reading the status text
 * also fills s00Array.
 */
#include "sdk/Model/VLDevice.h"

#include "sdk/Model/VLTextComponents.h"

const std::vector<VLRecordField<VLDevice>>& VLDevice::mappingFields() {
    static const std::vector<VLRecordField<VLDevice>> fields = {
        VLField("id", &VLDevice::ID),
        VL_FIELD(VLDevice, title),
        VL_FIELD(VLDevice, about),
        VL_FIELD(VLDevice, type),
        VL_FIELD(VLDevice, image),
        VL_FIELD(VLDevice, mstype),
        VL_FIELD(VLDevice, product_id),
        VL_FIELD(VLDevice, online),
        VL_FIELD(VLDevice, c_timestamp),
        VL_FIELD(VLDevice, as_timestamp),
        VLField("s00", &VLDevice::s00, &VLDevice::setS00),
        VL_FIELD(VLDevice, s00Array),
        VL_FIELD(VLDevice, timer),
        VL_FIELD(VLDevice, countdown),
        VL_FIELD(VLDevice, user_id),
        VL_FIELD(VLDevice, tags),
        VL_FIELD(VLDevice, gps_name),
        VL_FIELD(VLDevice, lat),
        VL_FIELD(VLDevice, lon),
        VL_FIELD(VLDevice, door_type),
        VL_FIELD(VLDevice, public_type),
        VL_FIELD(VLDevice, update_time),
        VL_FIELD(VLDevice, create_time),
        VL_FIELD(VLDevice, device_key),
        VL_FIELD(VLDevice, company_id),
        VL_FIELD(VLDevice, nline),
        VL_FIELD(VLDevice, extend),
        VL_FIELD(VLDevice, ip),
        VL_FIELD(VLDevice, status),
        VL_FIELD(VLDevice, deployment_status),
        VL_FIELD(VLDevice, electric_quantity),
        VL_FIELD(VLDevice, model),
        VL_FIELD(VLDevice, hardware_version),
        VL_FIELD(VLDevice, timestamp),
        VL_FIELD(VLDevice, online_time),
        VL_FIELD(VLDevice, datas),
        VL_FIELD(VLDevice, device_id),
        VL_FIELD(VLDevice, version_android),
        VL_FIELD(VLDevice, version_ios),
        VL_FIELD(VLDevice, name),
        VL_FIELD(VLDevice, action_id),
        VL_FIELD(VLDevice, action_code),
        VL_FIELD(VLDevice, action_desc),
        VL_FIELD(VLDevice, command),
        VL_FIELD(VLDevice, list),
        VL_FIELD(VLDevice, frequency),
        VL_FIELD(VLDevice, type_code),
        VL_FIELD(VLDevice, sub_type_code),
        VL_FIELD(VLDevice, sub_device_id),
        VL_FIELD(VLDevice, sub_name),
        VL_FIELD(VLDevice, device_desc),
        VL_FIELD(VLDevice, gateway_device_id),
        VL_FIELD(VLDevice, dis_pwd_status),
        VL_FIELD(VLDevice, merchant_id),
    };
    // The same vector is returned by reference on every call.
    return fields;
}

// The text is stored first, then the part after the first comma is split on commas: "x,1,0" hands
// "1,0" to the split.
void VLDevice::setS00(std::optional<std::string> s00) {
    s00_ = std::move(s00);
    // A nil text keeps the previous s00Array as it was; the list is not cleared.
    if (!s00_) return;
    auto comma = s00_->find(',');
    // The field before the first comma is not a status field; without a comma the list stays.
    if (comma != std::string::npos) s00Array = VLTextComponents::split(std::string_view(*s00_).substr(comma + 1), ',');
}
