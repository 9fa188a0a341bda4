// The scene and gateway action operations of the cloud API.
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLOperation.h"
#include "sdk/Model/VLAction.h"
#include "sdk/Model/VLDevice.h"
#include "sdk/Model/VLScene.h"

namespace VLAPI {

// The reply goes through VLRecordListOrNilReply, so success takes an optional list of scenes
// rather than a plain list.
void smartSceneListSuccess(VLOptionalRecordListBlock<VLScene> success, VLErrorBlock failure) {
    VLRun({"/smart/scene/list", VLTokenMode::Placeholder, {}}, VLRecordListOrNilReply<VLScene>(std::move(success)),
          failure);
}

// Sends no fields and turns the reply into a single VLScene record.
void smartSceneCurrent(VLRecordBlock<VLScene> success, VLErrorBlock failure) {
    VLRun({"/smart/scene/current", VLTokenMode::Placeholder, {}}, VLRecordReply<VLScene>(std::move(success)), failure);
}

void smartSceneControlWithSceneID(const VLText& sceneID, VLVoidBlock Success, VLErrorBlock failure) {
    VLRun({"/smart/scene/control", VLTokenMode::Placeholder, {VLRequired("scene_id", sceneID)}},
          VLEmptyReply(std::move(Success)), failure);
}

// Only the title is required; a new scene has no identifier to send.
void smartSceneAddWithTitle(const VLText& title, const VLText& sceneDesc, VLVoidBlock Success, VLErrorBlock failure) {
    VLRun({"/smart/scene/add",
           VLTokenMode::Placeholder,
           {VLRequired("title", title), VLOptional("scene_desc", sceneDesc)}},
          VLEmptyReply(std::move(Success)), failure);
}

// Only the scene identifier is required, so title, description and command can each be sent or
// left out independently.
void smartSceneEditWithSceneID(const VLText& sceneID, const VLText& title, const VLText& sceneDesc,
                               const VLText& command, VLVoidBlock Success, VLErrorBlock failure) {
    VLRun({"/smart/scene/edit",
           VLTokenMode::Placeholder,
           {VLRequired("scene_id", sceneID), VLOptional("title", title), VLOptional("scene_desc", sceneDesc),
            VLOptional("command", command)}},
          VLEmptyReply(std::move(Success)), failure);
}

void smartSceneDelWithSceneId(const VLText& sceneId, VLVoidBlock Success, VLErrorBlock failure) {
    VLRun({"/smart/scene/del", VLTokenMode::Placeholder, {VLRequired("scene_id", sceneId)}},
          VLEmptyReply(std::move(Success)), failure);
}

// Each reply record becomes a VLDevice.
void smartSceneDeviceListWithSceneID(const VLText& sceneID, VLDeviceListBlock Success, VLErrorBlock failure) {
    VLRun({"/smart/scene/device/list", VLTokenMode::Placeholder, {VLRequired("scene_id", sceneID)}},
          VLRecordListReply<VLDevice>(std::move(Success)), failure);
}

// The gateway device identifier is optional here and in the add and delete calls below, whereas
// the safety calls require it.
void smartSceneDeviceDetailWithSceneID(const VLText& sceneID, const VLText& deviceID, const VLText& gatewayDeviceID,
                                       VLDeviceBlock Success, VLErrorBlock failure) {
    VLRun({"/smart/scene/device/detail",
           VLTokenMode::Placeholder,
           {VLRequired("scene_id", sceneID), VLRequired("device_id", deviceID),
            VLOptional("gateway_device_id", gatewayDeviceID)}},
          VLRecordReply<VLDevice>(std::move(Success)), failure);
}

// The command is required along with scene and device. The signature lists the gateway before the
// command, but the request places it last.
void smartSceneDeviceAddWithSceneID(const VLText& sceneID, const VLText& deviceID, const VLText& gatewayDeviceID,
                                    const VLText& command, VLVoidBlock Success, VLErrorBlock failure) {
    VLRun({"/smart/scene/device/add",
           VLTokenMode::Placeholder,
           {VLRequired("scene_id", sceneID), VLRequired("device_id", deviceID), VLRequired("command", command),
            VLOptional("gateway_device_id", gatewayDeviceID)}},
          VLEmptyReply(std::move(Success)), failure);
}

void smartSceneDeviceDelWithSceneID(const VLText& sceneID, const VLText& deviceID, const VLText& gatewayDeviceID,
                                    VLVoidBlock Success, VLErrorBlock failure) {
    VLRun({"/smart/scene/device/del",
           VLTokenMode::Placeholder,
           {VLRequired("scene_id", sceneID), VLRequired("device_id", deviceID),
            VLOptional("gateway_device_id", gatewayDeviceID)}},
          VLEmptyReply(std::move(Success)), failure);
}

// Returns the raw payload rather than model records, unlike the subdevice list, which also takes a
// type code.
void smartSceneGatewayTypeWithSceneID(const VLText& sceneID, const VLText& deviceID, VLValueBlock Success,
                                      VLErrorBlock failure) {
    VLRun({"/smart/scene/gateway/type",
           VLTokenMode::Placeholder,
           {VLRequired("scene_id", sceneID), VLRequired("device_id", deviceID)}},
          VLPayloadReply(std::move(Success)), failure);
}

// The typecode parameter is sent under type_code, and reply records become VLDevice objects.
void smartSceneGatewaySubdeviceWithSceneID(const VLText& sceneID, const VLText& deviceID, const VLText& typecode,
                                           VLDeviceListBlock Success, VLErrorBlock failure) {
    VLRun({"/smart/scene/gateway/subdevice",
           VLTokenMode::Placeholder,
           {VLRequired("scene_id", sceneID), VLRequired("device_id", deviceID), VLRequired("type_code", typecode)}},
          VLRecordListReply<VLDevice>(std::move(Success)), failure);
}

// All four fields, including the config text, go through VLRequired.
void smartSceneGatewayTypeConfigWithSceneID(const VLText& sceneID, const VLText& deviceID, const VLText& typecode,
                                            const VLText& config, VLVoidBlock Success, VLErrorBlock failure) {
    VLRun({"/smart/scene/gateway/type/config",
           VLTokenMode::Placeholder,
           {VLRequired("scene_id", sceneID), VLRequired("device_id", deviceID), VLRequired("type_code", typecode),
            VLRequired("config", config)}},
          VLEmptyReply(std::move(Success)), failure);
}

// Scene, action and type are all required, and success receives no value.
void smartSceneActionWithSceneID(const VLText& sceneID, const VLText& actionID, const VLText& type, VLVoidBlock Success,
                                 VLErrorBlock failure) {
    VLRun({"/smart/scene/action",
           VLTokenMode::Placeholder,
           {VLRequired("scene_id", sceneID), VLRequired("action_id", actionID), VLRequired("type", type)}},
          VLEmptyReply(std::move(Success)), failure);
}

// Every field is required here, including the gateway identifier and the sub type code. Reply
// records become VLAction objects.
void smartSceneGatewaySafetyListWithSceneID(const VLText& sceneID, const VLText& deviceID,
                                            const VLText& gatewayDeviceID, const VLText& subTypeCode,
                                            VLRecordListBlock<VLAction> Success, VLErrorBlock failure) {
    VLRun({"/smart/scene/gateway/safety/list",
           VLTokenMode::Placeholder,
           {VLRequired("scene_id", sceneID), VLRequired("device_id", deviceID),
            VLRequired("gateway_device_id", gatewayDeviceID), VLRequired("sub_type_code", subTypeCode)}},
          VLRecordListReply<VLAction>(std::move(Success)), failure);
}

// All six fields go through VLRequired, in the same order as the signature.
void smartSceneGatewaySafetyEditWithSceneID(const VLText& sceneID, const VLText& deviceID,
                                            const VLText& gatewayDeviceID, const VLText& actionCode,
                                            const VLText& command, const VLText& subTypeCode, VLVoidBlock Success,
                                            VLErrorBlock failure) {
    VLRun({"/smart/scene/gateway/safety/edit",
           VLTokenMode::Placeholder,
           {VLRequired("scene_id", sceneID), VLRequired("device_id", deviceID),
            VLRequired("gateway_device_id", gatewayDeviceID), VLRequired("action_code", actionCode),
            VLRequired("command", command), VLRequired("sub_type_code", subTypeCode)}},
          VLEmptyReply(std::move(Success)), failure);
}

// Outside the scene paths, the gateway identifier is required for listing actions but optional for
// editing, adding and deleting them below.
void smartGatewayActionListWithDeviceID(const VLText& deviceID, const VLText& gatewayDeviceID,
                                        const VLText& subTypeCode, VLRecordListBlock<VLAction> Success,
                                        VLErrorBlock failure) {
    VLRun({"/gateway/action/list",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("gateway_device_id", gatewayDeviceID),
            VLRequired("sub_type_code", subTypeCode)}},
          VLRecordListReply<VLAction>(std::move(Success)), failure);
}

// Device, action code, command and sub type code are required. Gateway, title and description are
// optional and placed after them.
void smartGatewayActionEditWithDeviceID(const VLText& deviceID, const VLText& gatewayDeviceID, const VLText& actionCode,
                                        const VLText& title, const VLText& actionDesc, const VLText& command,
                                        const VLText& subTypeCode, VLVoidBlock Success, VLErrorBlock failure) {
    VLRun({"/gateway/action/edit",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("action_code", actionCode), VLRequired("command", command),
            VLRequired("sub_type_code", subTypeCode), VLOptional("gateway_device_id", gatewayDeviceID),
            VLOptional("title", title), VLOptional("action_desc", actionDesc)}},
          VLEmptyReply(std::move(Success)), failure);
}

// Sends the same fields as the edit call, plus an optional allow_removal field.
void smartGatewayActionAddWithDeviceID(const VLText& deviceID, const VLText& gatewayDeviceID, const VLText& actionCode,
                                       const VLText& title, const VLText& actionDesc, const VLText& command,
                                       const VLText& subTypeCode, const VLText& allowRemoval, VLVoidBlock Success,
                                       VLErrorBlock failure) {
    VLRun({"/gateway/action/add",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("action_code", actionCode), VLRequired("command", command),
            VLRequired("sub_type_code", subTypeCode), VLOptional("gateway_device_id", gatewayDeviceID),
            VLOptional("title", title), VLOptional("action_desc", actionDesc),
            VLOptional("allow_removal", allowRemoval)}},
          VLEmptyReply(std::move(Success)), failure);
}

// The signature takes the action code before the gateway identifier, unlike edit and add. The
// request still places the gateway last, as optional.
void smartGatewayActionDelWithDeviceID(const VLText& deviceID, const VLText& actionCode, const VLText& gatewayDeviceID,
                                       const VLText& subTypeCode, VLVoidBlock Success, VLErrorBlock failure) {
    VLRun({"/gateway/action/del",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("action_code", actionCode),
            VLRequired("sub_type_code", subTypeCode), VLOptional("gateway_device_id", gatewayDeviceID)}},
          VLEmptyReply(std::move(Success)), failure);
}

}  // namespace VLAPI
