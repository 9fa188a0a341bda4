// The cooking-appliance operations of the cloud API, second version, and the menu uploads of both
// versions.
#include "sdk/API/VLAPI+dorvik.h"
#include "sdk/API/VLOperation.h"
#include "sdk/Model/VLFood.h"

namespace VLAPI {

namespace {

// The menu add and update of both versions: the same keys, the image as the part "imgurl".
VLOperation menuUpload(const char* path, const VLText& menuName, const VLText& categoryID,
                       const std::optional<nlohmann::json>& material, const VLText& description, const VLImage& image,
                       const VLText& deviceType, const VLText& runCommand) {
    // The keys shared by the menu add and update of both versions: name, category, material (as
    // JSON text), description and device type are required, while the run command is optional.
    VLOperation operation{path,
                          VLTokenMode::Placeholder,
                          {VLRequired("food_menu_name", menuName), VLRequired("category_id", categoryID),
                           VLRequiredJSONText("material", material), VLRequired("description", description),
                           VLRequired("device_type", deviceType), VLOptional("run_command", runCommand)}};
    // The image travels as the upload part named "imgurl", not as a key of the parameter list.
    operation.upload = VLImagePart{image, "imgurl", VLMenuUploadSide, true};
    // The operation is returned before it runs, so the update and the second-version add can
    // append their own keys to its params first.
    return operation;
}

}  // namespace

// Only the page number is sent as an integer here; the other paging value, page size, stays text
// and is optional. The reply keys "start" and "rows" are given to VLPagedReply, which supplies the
// two counts of the success block beside the optional record list.
void dorvik2CustomMenuListWithDeviceType(const VLText& deviceType, const VLText& categoryID, const VLText& menuType,
                                         long long pageNumber, const VLText& pageSize, const VLText& MainControlType,
                                         VLPagedTwoCountBlock<VLFood> success, VLErrorBlock failure) {
    // Device type, page number and "is_maincontrol" are required here, unlike the main-control
    // list below, where "is_maincontrol" is optional.
    VLRun({"/dorvik2/mycustom_menu_list",
           VLTokenMode::Placeholder,
           {VLRequired("type", deviceType), VLRequiredInteger("page_number", pageNumber),
            VLRequired("is_maincontrol", MainControlType), VLOptional("category_id", categoryID),
            VLOptional("menu_type", menuType), VLOptional("page_size", pageSize)}},
          VLPagedReply<VLFood>("start", "rows", std::move(success)), failure);
}

// Only the device type is required. Success receives an optional list, so a caller can tell a
// reply with no list from an empty one.
void dorvik2MainControlMenuListWithDeviceType(const VLText& deviceType, const VLText& categoryID,
                                              const VLText& menuType, const VLText& mainControlType,
                                              VLOptionalRecordListBlock<VLFood> success, VLErrorBlock failure) {
    VLRun({"/dorvik2/main_control_list",
           VLTokenMode::Placeholder,
           {VLRequired("type", deviceType), VLOptional("is_maincontrol", mainControlType),
            VLOptional("category_id", categoryID), VLOptional("menu_type", menuType)}},
          VLRecordListOrNilReply<VLFood>(std::move(success)), failure);
}

// Sent under a "/notoken" path with VLTokenMode::None. Only the page number is required, so both
// texts may be left absent.
void dorvik2MarqueeWithDeviceType(const VLText& deviceType, const VLText& marqueeType, long long pageNumber,
                                  VLValueBlock success, VLErrorBlock failure) {
    VLRun({"/notoken/dorvik2/marquee_list",
           VLTokenMode::None,
           {VLRequiredInteger("page_number", pageNumber), VLOptional("type", marqueeType),
            VLOptional("device_type", deviceType)}},
          VLPayloadReply(std::move(success)), failure);
}

// Success receives only the reply's "datas" member, not the whole payload.
void dorvik2AdvisoryMenuWithDeviceType(const VLText& deviceType, const VLText& type, const VLText& activityType,
                                       long long pageNumber, const VLText& pageSize, VLValueBlock success,
                                       VLErrorBlock failure) {
    VLRun({"/notoken/dorvik2/advisorylist",
           VLTokenMode::None,
           {VLRequiredInteger("page_number", pageNumber), VLOptional("device_type", deviceType),
            VLOptional("type", type), VLOptional("activity_type", activityType), VLOptional("page_size", pageSize)}},
          VLKeyValueMemberReply("datas", std::move(success)), failure);
}

// Both the food menu id and the flag are required; success receives nothing from the reply.
void dorvik2MainCotrolQuickStyleOperationWithFoodID(const VLText& foodID, const VLText& operFlag, VLVoidBlock success,
                                                    VLErrorBlock failure) {
    VLRun({"/dorvik2/operMainControl",
           VLTokenMode::Placeholder,
           {VLRequired("food_menu_id", foodID), VLRequired("operFlag", operFlag)}},
          VLEmptyReply(std::move(success)), failure);
}

// The `fire` argument travels under the key "h_content".
void dorvik2FoodCommentWithKeyID(const VLText& keyID, const VLText& content, const VLText& fire, VLVoidBlock success,
                                 VLErrorBlock failure) {
    VLOperation operation{"/dorvik2/use_evaluate",
                          VLTokenMode::Placeholder,
                          {VLRequired("id", keyID), VLOptional("content", content), VLOptional("h_content", fire)}};
    // Either text alone may be left absent, but this group requires at least one of them, a rule
    // that VLOptional alone cannot state. The "id" key stays required on its own.
    operation.atLeastOneOf = {{"content", "h_content"}};
    VLRun(operation, VLEmptyReply(std::move(success)), failure);
}

void dorvik2MenuAlgorithmWithFoodMenuID(const VLText& foodMenuID, VLValueBlock success, VLErrorBlock failure) {
    // A single required key on a "/notoken" path; success receives the payload.
    VLRun({"/notoken/dorvik2/menu/algorithm", VLTokenMode::None, {VLRequired("food_menu_id", foodMenuID)}},
          VLPayloadReply(std::move(success)), failure);
}

void dorvik2MerchantLietSuccess(VLValueBlock success, VLErrorBlock failure) {
    // Takes no arguments and sends an empty parameter list; success receives the reply's payload.
    VLRun({"/notoken/dorvik2/merchant/list", VLTokenMode::Placeholder, {}}, VLPayloadReply(std::move(success)),
          failure);
}

// Unlike the custom list, the page size, menu type and merchant id are required here, and the page
// number is the optional integer. The paged reply is read from the same "start" and "rows" keys.
void dorvik2MenuSpecialListWithDeviceType(const VLText& deviceType, const VLText& categoryID, const VLText& menuType,
                                          const VLText& merchantID, const VLText& pageSize, long long pageNumber,
                                          VLPagedTwoCountBlock<VLFood> success, VLErrorBlock failure) {
    VLRun({"/dorvik2/menu/specialList",
           VLTokenMode::Placeholder,
           {VLRequired("type", deviceType), VLRequired("menu_type", menuType), VLRequired("merchant_id", merchantID),
            VLRequired("page_size", pageSize), VLOptional("category_id", categoryID),
            VLOptionalInteger("page_number", pageNumber)}},
          VLPagedReply<VLFood>("start", "rows", std::move(success)), failure);
}

// The device id is the only key and is required; success receives the payload.
void dorvik2GetMerchantInfoWithDeviceID(const VLText& deviceID, VLValueBlock success, VLErrorBlock failure) {
    VLRun({"/dorvik2/getMerchantInfo", VLTokenMode::Placeholder, {VLRequired("device_id", deviceID)}},
          VLPayloadReply(std::move(success)), failure);
}

// The first-version add sends the shared menu keys and image unchanged. Success takes no value, so
// the reply's payload is dropped.
void dorvikAddMenuWithMenuName(const VLText& menuName, const VLText& categoryID,
                               const std::optional<nlohmann::json>& material, const VLText& description,
                               const VLImage& image, const VLText& deviceType, const VLText& runCommand,
                               VLVoidBlock success, VLErrorBlock failure) {
    VLRun(menuUpload("/dorvik/custom_add", menuName, categoryID, material, description, image, deviceType, runCommand),
          VLEmptyReply(std::move(success)), failure);
}

// `MemuID` and `DeviceType` keep their parameter spelling.
void dorvikUpdateMenuWithMemuID(const VLText& MemuID, const VLText& menuName, const VLText& categoryID,
                                const std::optional<nlohmann::json>& material, const VLText& description,
                                const VLImage& image, const VLText& DeviceType, const VLText& runCommand,
                                VLVoidBlock success, VLErrorBlock failure) {
    auto operation =
        menuUpload("/dorvik/custom_update", menuName, categoryID, material, description, image, DeviceType, runCommand);
    // The update differs from the add only by this required id, appended after the shared keys,
    // and by its path.
    operation.params.push_back(VLRequired("food_menu_id", MemuID));
    VLRun(operation, VLEmptyReply(std::move(success)), failure);
}

// The second-version add posts to the same "/dorvik/custom_add" path as the first-version add.
void dorvik2AddMenuWithMenuName(const VLText& menuName, const VLText& categoryID,
                                const std::optional<nlohmann::json>& material, const VLText& description,
                                const VLImage& image, const VLText& deviceType, const VLText& runCommand,
                                const std::optional<nlohmann::json>& menuSteps, VLValueBlock success,
                                VLErrorBlock failure) {
    auto operation =
        menuUpload("/dorvik/custom_add", menuName, categoryID, material, description, image, deviceType, runCommand);
    // The menu steps are optional and travel as JSON text under "menu_step". Unlike the
    // first-version add, success here receives the reply's payload.
    operation.params.push_back(VLOptionalJSONText("menu_step", menuSteps));
    VLRun(operation, VLPayloadReply(std::move(success)), failure);
}

// The request carries no keys; only the image is sent.
void dorvik2UploadImageWithImage(const VLImage& image, VLValueBlock success, VLErrorBlock failure) {
    VLOperation operation{"/nofilter/dorvik2/uploadImage", VLTokenMode::Placeholder, {}};
    // The step image is sent under the part name "stepImg", whereas the menu image uses "imgurl".
    operation.upload = VLImagePart{image, "stepImg", VLMenuUploadSide, true};
    VLRun(operation, VLPayloadReply(std::move(success)), failure);
}

}  // namespace VLAPI
