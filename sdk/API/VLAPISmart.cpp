// The smart-home operations of the cloud API: the product catalogue, smart devices, gateway
// sub-devices, zigbee devices and alarm areas.
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLOperation.h"
#include "sdk/Model/VLDevice.h"

namespace VLAPI {

// Fetches the product categories; the call sends no arguments of its own and VLPayloadReply hands
// the reply's payload to success.
void smartProductCategorySuccess(VLValueBlock success, VLErrorBlock failure) {
    VLRun({"/smart/product/category", VLTokenMode::Placeholder, {}}, VLPayloadReply(std::move(success)), failure);
}

// categoryID travels under the key app_category_id, and the payload is handed back as it is.
void smartProductCategorySecondaryWithCategoryID(const VLText& categoryID, VLValueBlock Success, VLErrorBlock failure) {
    VLRun({"/smart/product/category_type", VLTokenMode::Placeholder, {VLRequired("app_category_id", categoryID)}},
          VLPayloadReply(std::move(Success)), failure);
}

// Both the OS and the plugin id go through VLRequired; the reply payload goes to success
// unchanged.
void smartProductUpdateWithOS(const VLText& OS, const VLText& pluginID, VLValueBlock success, VLErrorBlock failure) {
    VLRun(
        {"/smart/product/update", VLTokenMode::Placeholder, {VLRequired("os", OS), VLRequired("plugin_id", pluginID)}},
        VLPayloadReply(std::move(success)), failure);
}

// The reply is read by VLRecordListReply<VLDevice> rather than handed over raw, so success is
// typed to receive a list of VLDevice records.
void smartDeviceListSuccess(VLDeviceListBlock success, VLErrorBlock failure) {
    VLRun({"/smart/device/list", VLTokenMode::Placeholder, {}}, VLRecordListReply<VLDevice>(std::move(success)),
          failure);
}

// deviceID goes through VLRequired and gatewayDeviceID through VLOptional; VLRecordReply reads the
// reply as a single VLDevice rather than a list.
void smartDeviceDetailWithDeviceID(const VLText& deviceID, const VLText& gatewayDeviceID, VLDeviceBlock Success,
                                   VLErrorBlock failure) {
    VLRun({"/smart/device/detail",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLOptional("gateway_device_id", gatewayDeviceID)}},
          VLRecordReply<VLDevice>(std::move(Success)), failure);
}

// Reads its reply the same way as smartDeviceListSuccess, but the request carries the device_id it
// is asked about.
void smartGatewaySubdeviceListWithDeviceID(const VLText& deviceID, VLDeviceListBlock Success, VLErrorBlock failure) {
    VLRun({"/gateway/subdevice/list", VLTokenMode::Placeholder, {VLRequired("device_id", deviceID)}},
          VLRecordListReply<VLDevice>(std::move(Success)), failure);
}

// Five of the six text arguments go through VLRequired; only subDeviceID goes through VLOptional.
// VLEmptyReply gives success no value from the reply.
void smartGatewaySubdeviceAddWithDeviceID(const VLText& deviceID, const VLText& type, const VLText& frequency,
                                          const VLText& typeCode, const VLText& subTypeCode, const VLText& subDeviceID,
                                          VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/gateway/subdevice/add",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("type", type), VLRequired("frequency", frequency),
            VLRequired("type_code", typeCode), VLRequired("sub_type_code", subTypeCode),
            VLOptional("sub_device_id", subDeviceID)}},
          VLEmptyReply(std::move(success)), failure);
}

// Both ids go through VLRequired, while the name and description go through VLOptional, under the
// keys sub_name and sub_desc.
void smartGatewaySubdeviceEditWithDeviceID(const VLText& deviceID, const VLText& gatewayDeviceID, const VLText& subname,
                                           const VLText& subDesc, VLVoidBlock Success, VLErrorBlock failure) {
    VLRun({"/gateway/subdevice/edit",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("gateway_device_id", gatewayDeviceID),
            VLOptional("sub_name", subname), VLOptional("sub_desc", subDesc)}},
          VLEmptyReply(std::move(Success)), failure);
}

// Sends the same pair of ids as the edit call, with neither going through VLOptional.
void smartGatewaySubdeviceDelWithDeviceID(const VLText& deviceID, const VLText& gatewayDeviceID, VLVoidBlock Success,
                                          VLErrorBlock failure) {
    VLRun({"/gateway/subdevice/del",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("gateway_device_id", gatewayDeviceID)}},
          VLEmptyReply(std::move(Success)), failure);
}

// This is the only device list here read by VLRecordListOrNilReply, so its success block is the
// optional-list type VLOptionalRecordListBlock<VLDevice> rather than VLDeviceListBlock.
void zigbeeDeviceListWithDeviceID(const VLText& deviceID, VLOptionalRecordListBlock<VLDevice> success,
                                  VLErrorBlock failure) {
    VLRun({"/zigbee/device/list", VLTokenMode::Placeholder, {VLRequired("device_id", deviceID)}},
          VLRecordListOrNilReply<VLDevice>(std::move(success)), failure);
}

// The device is addressed by device_id, ieee and end_point, and title is sent with them; all four
// go through VLRequired.
void zigbeeDeviceEditWithDeviceID(const VLText& deviceID, const VLText& ieee, const VLText& endPoint,
                                  const VLText& title, VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/zigbee/device/edit",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("ieee", ieee), VLRequired("end_point", endPoint),
            VLRequired("title", title)}},
          VLEmptyReply(std::move(success)), failure);
}

// Uses the same three addressing keys as the edit call and adds short_addr, all through
// VLRequired; success gets no value.
void zigbeeDeviceDeleteWithDeviceID(const VLText& deviceID, const VLText& ieee, const VLText& endPoint,
                                    const VLText& shortAddr, VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/zigbee/device/del",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("ieee", ieee), VLRequired("end_point", endPoint),
            VLRequired("short_addr", shortAddr)}},
          VLEmptyReply(std::move(success)), failure);
}

// Both device_id and alarm_type are required, and the payload reaches success unchanged.
void alarmAreaListWithDeviceID(const VLText& deviceID, const VLText& alarmType, VLValueBlock success,
                               VLErrorBlock failure) {
    VLRun({"/alarm/area/list",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("alarm_type", alarmType)}},
          VLPayloadReply(std::move(success)), failure);
}

// The area is addressed by device_id and area_id, with title sent alongside; success gets no
// value.
void alarmAreaEditWithDeviceID(const VLText& deviceID, const VLText& areaID, const VLText& title, VLVoidBlock success,
                               VLErrorBlock failure) {
    VLRun({"/alarm/area/edit",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("area_id", areaID), VLRequired("title", title)}},
          VLEmptyReply(std::move(success)), failure);
}

}  // namespace VLAPI
