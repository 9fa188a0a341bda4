// The lighting operations of the cloud API: light groups, controllers, switches and group icons, in
// the beta family and the older one.
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLOperation.h"

namespace VLAPI {

namespace {

// The beta and older controller modify calls both use this builder, so they send the same three
// required fields and differ only in path.
VLOperation controllerModify(const char* path, const VLText& deviceID, const VLText& controllerID,
                             const VLText& controllerName) {
    return {path,
            VLTokenMode::Placeholder,
            {VLRequired("device_id", deviceID), VLRequired("controller_id", controllerID),
             VLRequired("contr_name", controllerName)}};
}

// Neither the controller identifier nor the controller code is required on its own. The pair is
// listed in atLeastOneOf, which no other operation in these files sets, while the device
// identifier stays required.
VLOperation controllerGet(const char* path, const VLText& deviceID, const VLText& controllerID,
                          const VLText& controllerCode) {
    VLOperation operation{path,
                          VLTokenMode::Placeholder,
                          {VLRequired("device_id", deviceID), VLOptional("controller_id", controllerID),
                           VLOptional("controller_code", controllerCode)}};
    operation.atLeastOneOf = {{"controller_id", "controller_code"}};
    return operation;
}

// Both group image calls use this builder. The group identifier is the only field, and the image
// goes as an upload named s_icon with its last flag true. requiresHeldToken is set, which no other
// operation in these files does.
VLOperation groupImage(const char* path, const VLImage& image, const VLText& groupID) {
    VLOperation operation{path, VLTokenMode::Placeholder, {VLRequired("group_id", groupID)}};
    operation.upload = VLImagePart{image, "s_icon", VLUploadSide, true};
    operation.requiresHeldToken = true;
    return operation;
}

}  // namespace

// The beta modify passes the reply payload to a VLValueBlock, whereas lightGroupModifyWithDeviceID
// sends the same fields but gives success no value.
void lightBetaGroupModifyWithDeviceID(const VLText& deviceID, const VLText& groupID, const VLText& groupName,
                                      const VLText& ext, VLValueBlock success, VLErrorBlock failure) {
    VLRun({"/light/beta/group/modify",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("group_id", groupID), VLRequired("grop_name", groupName),
            VLOptional("ext", ext)}},
          VLPayloadReply(std::move(success)), failure);
}

// Adds an optional only_switch field that the older group list lacks; group identifier and sub are
// optional as well.
void lightBetaGroupListWithDeviceID(const VLText& deviceID, const VLText& groupID, const VLText& sub,
                                    const VLText& onlySwith, VLValueBlock success, VLErrorBlock failure) {
    VLRun({"/light/beta/group/list",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLOptional("group_id", groupID), VLOptional("sub", sub),
            VLOptional("only_switch", onlySwith)}},
          VLPayloadReply(std::move(success)), failure);
}

void lightBetaControllerModifyWithDeviceID(const VLText& deviceID, const VLText& controllerID,
                                           const VLText& controllerName, VLVoidBlock success, VLErrorBlock failure) {
    // Uses the same builder as lightControllerModifyWithDeviceID; the two differ only in the path
    // string passed in.
    VLRun(controllerModify("/light/beta/controller/modity", deviceID, controllerID, controllerName),
          VLEmptyReply(std::move(success)), failure);
}

void lightBetaControllerGetWithDeviceID(const VLText& deviceID, const VLText& controllerID,
                                        const VLText& controllerCode, VLValueBlock success, VLErrorBlock failure) {
    VLRun(controllerGet("/light/beta/controller/get", deviceID, controllerID, controllerCode),
          VLPayloadReply(std::move(success)), failure);
}

// The path is the only difference from lightImage.
void lightBetaImage(const VLImage& image, const VLText& groupID, VLValueBlock success, VLErrorBlock failure) {
    VLRun(groupImage("/light/beta/image", image, groupID), VLNilReply(std::move(success)), failure);
}

// Only the switch name is optional; the device and switch identifiers go through VLRequired.
void lightBetaSwitchModifyWithDeviceID(const VLText& deviceID, const VLText& switchID, const VLText& switchName,
                                       VLVoidBlock success, VLErrorBlock failure) {
    VLRun(
        {"/light/beta/switch/modify",
         VLTokenMode::Placeholder,
         {VLRequired("device_id", deviceID), VLRequired("switch_id", switchID), VLOptional("switch_name", switchName)}},
        VLEmptyReply(std::move(success)), failure);
}

// The switches to turn on and the group code are required, and the switches to turn off are
// optional. The signature lists IDsOff before groupCode, but the request places it last.
void lightBetaSwitchBatchflagWithDeviceID(const VLText& deviceID, const VLText& IDsOn, const VLText& IDsOff,
                                          const VLText& groupCode, VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/light/beta/switch/batchflag",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("switch_ids_on", IDsOn), VLRequired("group_code", groupCode),
            VLOptional("switch_ids_off", IDsOff)}},
          VLEmptyReply(std::move(success)), failure);
}

void lightGroupModifyWithDeviceID(const VLText& deviceID, const VLText& groupID, const VLText& groupName,
                                  const VLText& ext, VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/light/group/modify",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("group_id", groupID), VLRequired("grop_name", groupName),
            VLOptional("ext", ext)}},
          VLEmptyReply(std::move(success)), failure);
}

// The older list sends no only_switch field.
void lightGroupListWithDeviceID(const VLText& deviceID, const VLText& groupID, const VLText& sub, VLValueBlock success,
                                VLErrorBlock failure) {
    VLRun({"/light/group/list",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLOptional("group_id", groupID), VLOptional("sub", sub)}},
          VLPayloadReply(std::move(success)), failure);
}

// Creating a group sends no group identifier; the name uses the same grop_name key as the modify
// calls.
void lightGroupAddDeviceID(const VLText& deviceID, const VLText& groupName, const VLText& ext, VLVoidBlock success,
                           VLErrorBlock failure) {
    VLRun({"/light/group/add",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("grop_name", groupName), VLOptional("ext", ext)}},
          VLEmptyReply(std::move(success)), failure);
}

void lightGroupDeleteWitchDeviceID(const VLText& deviceID, const VLText& groupID, VLVoidBlock success,
                                   VLErrorBlock failure) {
    VLRun({"/light/group/del",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("group_id", groupID)}},
          VLEmptyReply(std::move(success)), failure);
}

void lightControllerModifyWithDeviceID(const VLText& deviceID, const VLText& controllerID, const VLText& controllerName,
                                       VLVoidBlock success, VLErrorBlock failure) {
    VLRun(controllerModify("/light/controller/modify", deviceID, controllerID, controllerName),
          VLEmptyReply(std::move(success)), failure);
}

void lightControllerGetWithDeviceID(const VLText& deviceID, const VLText& controllerID, const VLText& controllerCode,
                                    VLValueBlock success, VLErrorBlock failure) {
    VLRun(controllerGet("/light/controller/get", deviceID, controllerID, controllerCode),
          VLPayloadReply(std::move(success)), failure);
}

void lightImage(const VLImage& image, const VLText& groupID, VLValueBlock success, VLErrorBlock failure) {
    VLRun(groupImage("/light/image", image, groupID), VLNilReply(std::move(success)), failure);
}

}  // namespace VLAPI
