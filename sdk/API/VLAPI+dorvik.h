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

}  // namespace VLAPI
