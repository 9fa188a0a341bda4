#pragma once
// The cooking appliances: the category VLAPI(dorvik), first version (selectors beginning "dorvik")
// and second version ("dorvik2"), with the menu uploads. Module passwords are the appliance's own
// and travel as given, not as a digest; the log masks them like every password. Pages hand their
// records (none when the reply holds no "datas" list) and their counts in the order each operation
// names. Reports as every VLAPI operation: a missing argument at once with code 40001 and nothing
// sent, everything else later on the main queue.
#include "sdk/API/VLAPI.h"

class VLFood;

namespace VLAPI {

// First version.
void dorvikZorListWithDeviceType(const VLText& deviceType, long long pageSize, VLValueBlock success,
                                 VLErrorBlock failure);
// Records from the whole reply; none when it holds no list.
void dorvikMarqueeWithDeviceType(const VLText& deviceType, long long pageSize,
                                 VLOptionalRecordListBlock<VLFood> success, VLErrorBlock failure);
void dorvikMenuCategoryWithDeviceType(const VLText& deviceType, VLValueBlock success, VLErrorBlock failure);
// A page with "rows" and "start"; the page size travels as "size".
void dorvikMenuListWithDeviceType(const VLText& deviceType, const VLText& pageSize, long long pageNumber,
                                  const VLText& categoryID, const VLText& menuType,
                                  VLPagedTwoCountBlock<VLFood> success, VLErrorBlock failure);
void dorvikMenuDetailWithMenuID(const VLText& menuID, VLRecordBlock<VLFood> success, VLErrorBlock failure);
// A type of 0 is missing.
void dorvikControlWithDeviceID(const VLText& deviceID, int type, const VLText& sensorID, const VLText& foodMenuID,
                               const VLText& runCommand, VLVoidBlock success, VLErrorBlock failure);
void dorvikPanControlWithDeviceID(const VLText& deviceID, int type, const VLText& sensorID, const VLText& foodMenuID,
                                  const VLText& workStatus, const VLText& cookModel, const VLText& kgID,
                                  const VLText& runCommand, const VLText& algorithmType, VLVoidBlock success,
                                  VLErrorBlock failure);
// A page with "rows" and "start".
void dorvikUselogWithDeviceType(const VLText& deviceType, const VLText& pageSize, long long pageNumber,
                                const VLText& categoryID, VLPagedTwoCountBlock<VLFood> success, VLErrorBlock failure);
void dorvikUpdateFavoriteInfoWithID(const VLText& ID, const VLText& menuType, const VLText& runCommand,
                                    VLVoidBlock success, VLErrorBlock failure);
void dorvikModifyModulePasswordWithDeviceID(const VLText& deviceID, const VLText& password, const VLText& oldPassword,
                                            VLVoidBlock success, VLErrorBlock failure);
void dorvikDeviceAddWithDeviceID(const VLText& deviceID, const VLText& title, const VLText& type, const VLText& model,
                                 const VLText& productID, const VLText& hardwareVersion, const VLText& modulePassword,
                                 const VLText& merchantID, VLVoidBlock success, VLErrorBlock failure);
// The appliances of every group of the reply, in order.
void dorvikDeviceLiseSuccess(VLDeviceListBlock success, VLErrorBlock failure);
void dorvikVerifyModulePasswordWithDeviceID(const VLText& deviceID, const VLText& password, VLVoidBlock success,
                                            VLErrorBlock failure);
void dorvikAlgorithmWithDeviceType(const VLText& deviceType, const VLText& categoryID, VLValueBlock success,
                                   VLErrorBlock failure);
void dorvikGetStartMenuIDSuccess(VLValueBlock success, VLErrorBlock failure);
void dorvikSetStartMenuID(const VLText& menuID, VLValueBlock success, VLErrorBlock failure);
// A page with "rows".
void dorvikFavoriteListWithDeviceType(const VLText& deviceType, const VLText& pageSize, long long pageNumber,
                                      const VLText& categoryID, VLPagedBlock<VLFood> success, VLErrorBlock failure);
void dorvikAlgorithmDetailWithAlgorithmID(const VLText& algorithmID, VLValueBlock success, VLErrorBlock failure);
void dorvikDeleteMenuWithMenuID(const VLText& menuID, const VLText& menuType, VLVoidBlock success,
                                VLErrorBlock failure);

// Second version.
// A page with "start" and "rows" (this order).
void dorvik2CustomMenuListWithDeviceType(const VLText& deviceType, const VLText& categoryID, const VLText& menuType,
                                         long long pageNumber, const VLText& pageSize, const VLText& MainControlType,
                                         VLPagedTwoCountBlock<VLFood> success, VLErrorBlock failure);
// Records from the whole reply; none when it holds no list.
void dorvik2MainControlMenuListWithDeviceType(const VLText& deviceType, const VLText& categoryID,
                                              const VLText& menuType, const VLText& mainControlType,
                                              VLOptionalRecordListBlock<VLFood> success, VLErrorBlock failure);
void dorvik2MarqueeWithDeviceType(const VLText& deviceType, const VLText& marqueeType, long long pageNumber,
                                  VLValueBlock success, VLErrorBlock failure);
// The "datas" of the reply by key-value lookup: an object's member, or each element's of a list.
void dorvik2AdvisoryMenuWithDeviceType(const VLText& deviceType, const VLText& type, const VLText& activityType,
                                       long long pageNumber, const VLText& pageSize, VLValueBlock success,
                                       VLErrorBlock failure);
void dorvik2MainCotrolQuickStyleOperationWithFoodID(const VLText& foodID, const VLText& operFlag, VLVoidBlock success,
                                                    VLErrorBlock failure);
// At least one of the content and the fire text.
void dorvik2FoodCommentWithKeyID(const VLText& keyID, const VLText& content, const VLText& fire, VLVoidBlock success,
                                 VLErrorBlock failure);
void dorvik2MenuAlgorithmWithFoodMenuID(const VLText& foodMenuID, VLValueBlock success, VLErrorBlock failure);
// Asks for the token although its path lies under "/notoken".
void dorvik2MerchantLietSuccess(VLValueBlock success, VLErrorBlock failure);
// A page with "start" and "rows"; the page number is sent only when not 0.
void dorvik2MenuSpecialListWithDeviceType(const VLText& deviceType, const VLText& categoryID, const VLText& menuType,
                                          const VLText& merchantID, const VLText& pageSize, long long pageNumber,
                                          VLPagedTwoCountBlock<VLFood> success, VLErrorBlock failure);
void dorvik2GetMerchantInfoWithDeviceID(const VLText& deviceID, VLValueBlock success, VLErrorBlock failure);

// Menu uploads: the image travels as a 500 x 500 JPEG; the material and the menu steps as JSON
// text (a text as it stands). A material or steps value that cannot be written as JSON text fails
// as a missing argument.
void dorvikAddMenuWithMenuName(const VLText& menuName, const VLText& categoryID,
                               const std::optional<nlohmann::json>& material, const VLText& description,
                               const VLImage& image, const VLText& deviceType, const VLText& runCommand,
                               VLVoidBlock success, VLErrorBlock failure);
void dorvikUpdateMenuWithMemuID(const VLText& MemuID, const VLText& menuName, const VLText& categoryID,
                                const std::optional<nlohmann::json>& material, const VLText& description,
                                const VLImage& image, const VLText& DeviceType, const VLText& runCommand,
                                VLVoidBlock success, VLErrorBlock failure);
// Posts to the first version's path; success receives the reply's payload.
void dorvik2AddMenuWithMenuName(const VLText& menuName, const VLText& categoryID,
                                const std::optional<nlohmann::json>& material, const VLText& description,
                                const VLImage& image, const VLText& deviceType, const VLText& runCommand,
                                const std::optional<nlohmann::json>& menuSteps, VLValueBlock success,
                                VLErrorBlock failure);
void dorvik2UploadImageWithImage(const VLImage& image, VLValueBlock success, VLErrorBlock failure);

}  // namespace VLAPI
