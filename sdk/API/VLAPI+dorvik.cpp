// The cooking-appliance operations of the cloud API, first version.
#include "sdk/API/VLAPI+dorvik.h"

#include "sdk/API/VLOperation.h"
#include "sdk/Model/VLDevice.h"
#include "sdk/Model/VLFood.h"

namespace VLAPI {

namespace {

// As in the food operations, the format given to integer parameters taken from int, here the
// control type; the long long page sizes and numbers go without it.
constexpr auto Int = VLIntegerFormat::Int;

// Shared by getting and setting the start menu: the same path and token mode, told apart by the
// fixed "param" value, "2" to get and "1" to set, the set adding the required menu ID.
VLOperation startMenu(std::vector<VLParam> params) { return {"/dorvik/menu/start", VLTokenMode::Placeholder, params}; }

}  // namespace

void dorvikZorListWithDeviceType(const VLText& deviceType, long long pageSize, VLValueBlock success,
                                 VLErrorBlock failure) {
    // The page size here is a required long long integer, not optional text, and the device type
    // travels under "type"; success receives the reply's whole payload.
    VLRun({"/dorvik/zor_list",
           VLTokenMode::None,
           {VLRequiredInteger("page_size", pageSize), VLOptional("type", deviceType)}},
          VLPayloadReply(std::move(success)), failure);
}

void dorvikMarqueeWithDeviceType(const VLText& deviceType, long long pageSize,
                                 VLOptionalRecordListBlock<VLFood> success, VLErrorBlock failure) {
    // The same parameters as the list above, but the reply goes through VLRecordListOrNilReply
    // into VLFood records.
    VLRun({"/dorvik/menuHorseRaceLamp",
           VLTokenMode::None,
           {VLRequiredInteger("page_size", pageSize), VLOptional("type", deviceType)}},
          VLRecordListOrNilReply<VLFood>(std::move(success)), failure);
}

void dorvikMenuCategoryWithDeviceType(const VLText& deviceType, VLValueBlock success, VLErrorBlock failure) {
    // Unlike zor_list and the marquee, this one sends the token placeholder; its only parameter,
    // the device type, is optional.
    VLRun({"/dorvik/menucategory", VLTokenMode::Placeholder, {VLOptional("type", deviceType)}},
          VLPayloadReply(std::move(success)), failure);
}

void dorvikMenuListWithDeviceType(const VLText& deviceType, const VLText& pageSize, long long pageNumber,
                                  const VLText& categoryID, const VLText& menuType,
                                  VLPagedTwoCountBlock<VLFood> success, VLErrorBlock failure) {
    // No token. With page size "20" and page number 2 the request carries page_number 2 and size
    // "20"; the category ID, device type and menu type may each be absent, and the counts come as
    // "rows" then "start".
    VLRun({"/dorvik/list",
           VLTokenMode::None,
           {VLRequiredInteger("page_number", pageNumber), VLOptional("size", pageSize),
            VLOptional("category_id", categoryID), VLOptional("type", deviceType), VLOptional("menu_type", menuType)}},
          VLPagedReply<VLFood>("rows", "start", std::move(success)), failure);
}

void dorvikMenuDetailWithMenuID(const VLText& menuID, VLRecordBlock<VLFood> success, VLErrorBlock failure) {
    // The menu ID goes under "food_menu_id", the same key the food detail uses, and the whole
    // reply becomes one VLFood.
    VLRun({"/dorvik/detail", VLTokenMode::Placeholder, {VLRequired("food_menu_id", menuID)}},
          VLRecordReply<VLFood>(std::move(success)), failure);
}

void dorvikControlWithDeviceID(const VLText& deviceID, int type, const VLText& sensorID, const VLText& foodMenuID,
                               const VLText& runCommand, VLVoidBlock success, VLErrorBlock failure) {
    // Four parameters are required (device, type, sensor and menu), and only the run command may
    // be absent; the int type is sent with the Int format.
    VLRun({"/dorvik/control",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequiredInteger("type", type, Int), VLRequired("sensor_id", sensorID),
            VLRequired("food_menu_id", foodMenuID), VLOptional("run_command", runCommand)}},
          VLEmptyReply(std::move(success)), failure);
}

void dorvikPanControlWithDeviceID(const VLText& deviceID, int type, const VLText& sensorID, const VLText& foodMenuID,
                                  const VLText& workStatus, const VLText& cookModel, const VLText& kgID,
                                  const VLText& runCommand, const VLText& algorithmType, VLVoidBlock success,
                                  VLErrorBlock failure) {
    // Extends the plain control with the work status, required under "w_status", and four optional
    // members for run command, cook model, kg ID and algorithm type.
    VLRun({"/dorvik/pan/control",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequiredInteger("type", type, Int), VLRequired("sensor_id", sensorID),
            VLRequired("food_menu_id", foodMenuID), VLRequired("w_status", workStatus),
            VLOptional("run_command", runCommand), VLOptional("cook_model", cookModel), VLOptional("kg_id", kgID),
            VLOptional("algorithm_type", algorithmType)}},
          VLEmptyReply(std::move(success)), failure);
}

void dorvikUselogWithDeviceType(const VLText& deviceType, const VLText& pageSize, long long pageNumber,
                                const VLText& categoryID, VLPagedTwoCountBlock<VLFood> success, VLErrorBlock failure) {
    // Here the device type is required, where the menu and favourite lists treat it as optional;
    // the counts come as "rows" then "start".
    VLRun({"/dorvik/uselog",
           VLTokenMode::Placeholder,
           {VLRequired("device_type", deviceType), VLRequiredInteger("page_number", pageNumber),
            VLOptional("page_size", pageSize), VLOptional("category_id", categoryID)}},
          VLPagedReply<VLFood>("rows", "start", std::move(success)), failure);
}

void dorvikUpdateFavoriteInfoWithID(const VLText& ID, const VLText& menuType, const VLText& runCommand,
                                    VLVoidBlock success, VLErrorBlock failure) {
    // All three parameters are required, so an absent menu type or run command fails before
    // anything is sent.
    VLRun({"/dorvik/updateFavoriteInfo",
           VLTokenMode::Placeholder,
           {VLRequired("id", ID), VLRequired("menu_type", menuType), VLRequired("run_command", runCommand)}},
          VLEmptyReply(std::move(success)), failure);
}

// The module password is the appliance's own secret, which the appliance compares as given: it
// travels unhashed, unlike account passwords.
void dorvikModifyModulePasswordWithDeviceID(const VLText& deviceID, const VLText& password, const VLText& oldPassword,
                                            VLVoidBlock success, VLErrorBlock failure) {
    // The new and old module passwords go under "password" and "old_password", and both are
    // required.
    VLRun({"/device/modify_dorvik_pwd",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("password", password),
            VLRequired("old_password", oldPassword)}},
          VLEmptyReply(std::move(success)), failure);
}

void dorvikDeviceAddWithDeviceID(const VLText& deviceID, const VLText& title, const VLText& type, const VLText& model,
                                 const VLText& productID, const VLText& hardwareVersion, const VLText& modulePassword,
                                 const VLText& merchantID, VLVoidBlock success, VLErrorBlock failure) {
    // Of the eight values only the device ID, the type and the module password are required, the
    // password going as "pwd"; they travel first, then the optional ones.
    VLRun({"/device/add_dorvik",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("type", type), VLRequired("pwd", modulePassword),
            VLOptional("title", title), VLOptional("model", model), VLOptional("product_id", productID),
            VLOptional("hardvare_version", hardwareVersion), VLOptional("merchant_id", merchantID)}},
          VLEmptyReply(std::move(success)), failure);
}

void dorvikDeviceLiseSuccess(VLDeviceListBlock success, VLErrorBlock failure) {
    // Takes no parameters beyond the token; the device list is built by VLDeviceGroupsReply.
    VLRun({"/device/dorvik_list", VLTokenMode::Placeholder, {}}, VLDeviceGroupsReply(std::move(success)), failure);
}

void dorvikVerifyModulePasswordWithDeviceID(const VLText& deviceID, const VLText& password, VLVoidBlock success,
                                            VLErrorBlock failure) {
    // Sends the password under "pwd", the key the device add uses, not "password" as in the modify
    // call.
    VLRun({"/device/dorvik_verifypwd",
           VLTokenMode::Placeholder,
           {VLRequired("device_id", deviceID), VLRequired("pwd", password)}},
          VLEmptyReply(std::move(success)), failure);
}

void dorvikAlgorithmWithDeviceType(const VLText& deviceType, const VLText& categoryID, VLValueBlock success,
                                   VLErrorBlock failure) {
    // Goes without a token, matching the "/notoken" prefix of its path; both the device type and
    // the category ID are required.
    VLRun({"/notoken/dorvik/category/algorithm",
           VLTokenMode::None,
           {VLRequired("device_type", deviceType), VLRequired("category_id", categoryID)}},
          VLPayloadReply(std::move(success)), failure);
}

void dorvikGetStartMenuIDSuccess(VLValueBlock success, VLErrorBlock failure) {
    // Get: only the fixed "param" of 2 is sent, so this call has no argument that can be missing.
    VLRun(startMenu({VLFixed("param", "2")}), VLPayloadReply(std::move(success)), failure);
}

void dorvikSetStartMenuID(const VLText& menuID, VLValueBlock success, VLErrorBlock failure) {
    // Set: "param" 1 plus the required menu ID; success still receives the reply's payload.
    VLRun(startMenu({VLFixed("param", "1"), VLRequired("food_menu_id", menuID)}), VLPayloadReply(std::move(success)),
          failure);
}

void dorvikFavoriteListWithDeviceType(const VLText& deviceType, const VLText& pageSize, long long pageNumber,
                                      const VLText& categoryID, VLPagedBlock<VLFood> success, VLErrorBlock failure) {
    // Reads a one-count page with only "rows", unlike the other pages here, which add "start".
    VLRun({"/dorvik/favorite/list",
           VLTokenMode::Placeholder,
           {VLRequiredInteger("page_number", pageNumber), VLOptional("page_size", pageSize),
            VLOptional("device_type", deviceType), VLOptional("category_id", categoryID)}},
          VLPagedReply<VLFood>("rows", std::move(success)), failure);
}

void dorvikAlgorithmDetailWithAlgorithmID(const VLText& algorithmID, VLValueBlock success, VLErrorBlock failure) {
    // No token, like the algorithm list; the algorithm ID goes under the plain key "id".
    VLRun({"/notoken/dorvik/category/algorithm/detail", VLTokenMode::None, {VLRequired("id", algorithmID)}},
          VLPayloadReply(std::move(success)), failure);
}

void dorvikDeleteMenuWithMenuID(const VLText& menuID, const VLText& menuType, VLVoidBlock success,
                                VLErrorBlock failure) {
    // Both the menu ID and the menu type are required; success gets no value from the reply.
    VLRun({"/dorvik/custom_del",
           VLTokenMode::Placeholder,
           {VLRequired("food_menu_id", menuID), VLRequired("menu_type", menuType)}},
          VLEmptyReply(std::move(success)), failure);
}

}  // namespace VLAPI
