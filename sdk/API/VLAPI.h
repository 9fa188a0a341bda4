#pragma once
// The SDK's cloud API. Set-up fills the configuration; each cloud operation reports exactly once,
// through its success block or its failure block: a missing argument at once on the caller's
// thread (code 40001, nothing sent), every other outcome later on the main queue. An empty block
// is never called.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Error.h"
#include "platform/ui/Image.h"
#include "sdk/API/VLParameters.h"
#include "sdk/Model/VLResult.h"

class VLAction;
class VLDevice;
class VLHistoryData;
class VLMessage;
class VLScene;
class VLSensor;
class VLUser;

using VLText = std::optional<std::string>;
using VLImage = std::shared_ptr<platform::Image>;
using VLVoidBlock = std::function<void()>;
using VLValueBlock = std::function<void(const nlohmann::json&)>;
using VLBoolBlock = std::function<void(bool)>;
using VLUserBlock = std::function<void(const std::shared_ptr<VLUser>&)>;
using VLDeviceBlock = std::function<void(const std::shared_ptr<VLDevice>&)>;
using VLDeviceListBlock = std::function<void(const std::vector<std::shared_ptr<VLDevice>>&)>;
using VLSensorListBlock = std::function<void(const std::vector<std::shared_ptr<VLSensor>>&)>;
using VLTwoValueBlock = std::function<void(const nlohmann::json&, const nlohmann::json&)>;

// Records handed to success blocks. A list that the reply may lack altogether is optional: none
// stands for nil, which a caller tells apart from an empty list.
template <class Record>
using VLRecords = std::vector<std::shared_ptr<Record>>;
template <class Record>
using VLOptionalRecords = std::optional<VLRecords<Record>>;
template <class Record>
using VLRecordBlock = std::function<void(const std::shared_ptr<Record>&)>;
template <class Record>
using VLRecordListBlock = std::function<void(const VLRecords<Record>&)>;
template <class Record>
using VLOptionalRecordListBlock = std::function<void(const VLOptionalRecords<Record>&)>;
// A page of records with the counts the reply gives beside it, in the order each operation names.
template <class Record>
using VLPagedBlock = std::function<void(const VLOptionalRecords<Record>&, long long)>;
template <class Record>
using VLPagedTwoCountBlock = std::function<void(const VLOptionalRecords<Record>&, long long, long long)>;

namespace VLAPI {

// Set-up: the SDK's start-up, which a program calls before it signs in or sends anything. It first
// wires the configuration to the token file, the token refresh, the version check and the
// pipeline's "10003" check (the configuration's first use, whenever that came, did so too). Each
// non-empty text is stored; the flags always are; a stored token is then refreshed.
void initWithIsFormalServer(bool isFormalServer, const VLText& companyID, const VLText& debugAPPKey,
                            const VLText& debugAPPSecret, const VLText& releaseAPPKey, const VLText& releaseAPPSecret,
                            bool useLocation);
void initWithIsFormalServer(bool isFormalServer, const VLText& companyID, const VLText& debugAPPKey,
                            const VLText& debugAPPSecret, const VLText& releaseAPPKey, const VLText& releaseAPPSecret);
// The server follows the host's version: one ending in "_T" selects the test servers.
void initWithCompanyID(const VLText& companyID, const VLText& debugAPPKey, const VLText& debugAPPSecret,
                       const VLText& releaseAPPKey, const VLText& releaseAPPSecret, bool useLocation);
void initWithCompanyID(const VLText& companyID, const VLText& debugAPPKey, const VLText& debugAPPSecret,
                       const VLText& releaseAPPKey, const VLText& releaseAPPSecret);
void setLanguage(const std::string& language);
void setSuccessHanlder(VLResultBlock handler);
void setFailureHanlder(VLErrorBlock handler);
void setTokenErrorHandler(VLErrorBlock handler);

// Utilities.
// Signed POST of any path; a "token" key asks for the held token.
void postWithURL(const std::string& url, const std::optional<VLParameters>& parameters, VLResultBlock success,
                 VLErrorBlock failure);
VLText token();
std::string companyID();
std::string imei();
platform::Error missRequiredParameter();

// Account.
void userRefreshTokenSuccess(VLVoidBlock success, VLErrorBlock failure);
void userLoginWithAccount(const VLText& account, const VLText& password, const VLText& areaCode, VLVoidBlock success,
                          VLErrorBlock failure);
void userLoginFastWithMobile(const VLText& mobile, const VLText& validCode, const VLText& areaCode,
                             const VLText& ticket, VLVoidBlock success, VLErrorBlock failure);
void userRegisterEmail(const VLText& email, const VLText& password, int type, const VLText& qqOpenid,
                       const VLText& userName, const VLText& userNickName, VLValueBlock success, VLErrorBlock failure);
void userRegisterMobileWithEmail(const VLText& email, const VLText& password, int type, const VLText& ticket,
                                 const VLText& validCode, VLValueBlock success, VLErrorBlock failure);
void userModifyPassword(const VLText& password, const VLText& oldPassword, VLVoidBlock success, VLErrorBlock failure);
void userModifyBaseWithUserAddress(const VLText& userAddress, const VLText& userPhone, const VLText& userNickname,
                                   const VLText& userSex, VLVoidBlock success, VLErrorBlock failure);
void userInfoSuccess(VLUserBlock success, VLErrorBlock failure);
// `deviceArray`: a JSON array of objects with "purchase_time" and "models".
void userUpdateUserinfoWithName(const VLText& name, const VLText& phone, const VLText& qq, const VLText& email,
                                const VLText& adress, const std::optional<nlohmann::json>& deviceArray,
                                VLVoidBlock success, VLErrorBlock failure);
// Receives the payload's elements as a list (empty when the payload is no list).
void userBuyModelListSuccess(VLValueBlock success, VLErrorBlock failure);
void userBindMobileWithTicket(const VLText& ticket, const VLText& validCode, VLVoidBlock success, VLErrorBlock failure);
void userBindEmail(const VLText& email, VLVoidBlock success, VLErrorBlock failure);
void userBindQQOpenID(const VLText& openID, VLVoidBlock success, VLErrorBlock failure);
void userUnbindQQSuccess(VLVoidBlock success, VLErrorBlock failure);
void userForgotPasswordEmail(const VLText& email, VLVoidBlock success, VLErrorBlock failure);
void userForgotPasswordMobilWithPassword(const VLText& password, const VLText& ticket, const VLText& validCode,
                                         VLVoidBlock success, VLErrorBlock failure);
void userAvatar(const VLImage& image, const VLText& nickName, VLVoidBlock success, VLErrorBlock failure);
void commonMessageValidWithMobile(const VLText& mobile, long long type, const VLText& areaCode, VLValueBlock success,
                                  VLErrorBlock failure);

// The purchase list text of the profile completion: "[{"purchase_time":...,"model":...},...]".
std::string purchaseListText(const std::optional<nlohmann::json>& deviceArray);

// Devices and sensors.
void deviceLiseSuccess(VLDeviceListBlock success, VLErrorBlock failure);
void deviceAddWithDeviceID(const VLText& deviceID, const VLText& title, const VLText& type, const VLText& model,
                           const VLText& productID, const VLText& hardwareVersion, VLVoidBlock success,
                           VLErrorBlock failure);
void deviceModifyWithDeviceID(const VLText& deviceID, const VLText& title, const VLText& about, const VLText& tags,
                              VLVoidBlock success, VLErrorBlock failure);
void deviceDeleteWithDeviceID(const VLText& deviceID, VLVoidBlock success, VLErrorBlock failure);
void deviceImage(const VLImage& image, const VLText& deviceID, VLValueBlock success, VLErrorBlock failure);
void deviceStatusWithDevice(const std::shared_ptr<VLDevice>& device, VLDeviceBlock Success, VLErrorBlock failure);
void deviceShareWithDeviceID(const VLText& deviceID, const VLText& mobile, const VLText& areaCode, VLVoidBlock success,
                             VLErrorBlock failure);
void deviceShareListWithDeviceID(const VLText& deviceID, VLValueBlock success, VLErrorBlock failure);
void deviceShareDeleteWithDeviceID(const VLText& deviceID, const VLText& targetUserID, VLValueBlock success,
                                   VLErrorBlock failure);
void deviceInfoWithBarcode(const VLText& barcode, VLTwoValueBlock success, VLErrorBlock failure);
void deviceShareAllListSuccess(VLValueBlock success, VLErrorBlock failure);
void sensorListWithDeviceID(const VLText& deviceID, const VLText& sensorType, VLSensorListBlock success,
                            VLErrorBlock failure);
void sensorControlWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& sensorType,
                               const VLText& contolData, VLVoidBlock success, VLErrorBlock failure);
void sensorControlWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& value, VLVoidBlock success,
                               VLErrorBlock failure);
void sensorAddWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& type, const VLText& name,
                           const VLImage& icon, const VLText& position, const VLText& price, const VLText& measure,
                           VLVoidBlock success, VLErrorBlock failure);
void sensorUpdateWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& type, const VLText& name,
                              const VLImage& icon, const VLText& position, const VLText& price, const VLText& measure,
                              VLVoidBlock success, VLErrorBlock failure);
void sensorDeleteWithDeviceID(const VLText& deviceID, const VLText& sensorID, VLVoidBlock success,
                              VLErrorBlock failure);
// Receives the payload's "value" (null when the payload is no object).
void sensorDataWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& sensorType,
                            VLValueBlock success, VLErrorBlock failure);

// The control text {"value":"..."} of the short control form.
std::string controlText(const std::string& value);

// Sign-in through other account providers.
void thirdpartyCheckWithThirdpartyType(long long type, const VLText& openID, VLBoolBlock success, VLErrorBlock failure);
void thirdpartyRegisterWithThirdpartyType(long long type, const VLText& openID, const VLText& mobile,
                                          const VLText& validCode, const VLText& ticket, const VLText& userNickname,
                                          const VLText& avatarUrl, const VLText& password, VLVoidBlock success,
                                          VLErrorBlock failure);
void thirdpartyBindWithThirdpartyType(long long type, const VLText& openID, const VLText& account,
                                      const VLText& password, VLVoidBlock success, VLErrorBlock failure);
void thirdpartyGetBindListSuccess(VLValueBlock success, VLErrorBlock failure);
void thirdpartyDeleteWithThirdpartyType(long long type, VLVoidBlock success, VLErrorBlock failure);

// Lighting: the beta family on paths under "/light/beta/", the older one under "/light/". The
// group and controller names travel as "grop_name" and "contr_name", the server's own keys.
void lightBetaGroupModifyWithDeviceID(const VLText& deviceID, const VLText& groupID, const VLText& groupName,
                                      const VLText& ext, VLValueBlock success, VLErrorBlock failure);
void lightBetaGroupListWithDeviceID(const VLText& deviceID, const VLText& groupID, const VLText& sub,
                                    const VLText& onlySwith, VLValueBlock success, VLErrorBlock failure);
void lightBetaControllerModifyWithDeviceID(const VLText& deviceID, const VLText& controllerID,
                                           const VLText& controllerName, VLVoidBlock success, VLErrorBlock failure);
// At least one of controllerID and controllerCode.
void lightBetaControllerGetWithDeviceID(const VLText& deviceID, const VLText& controllerID,
                                        const VLText& controllerCode, VLValueBlock success, VLErrorBlock failure);
// The group icon; with no token held it fails as a missing argument (40001). Success receives nil.
void lightBetaImage(const VLImage& image, const VLText& groupID, VLValueBlock success, VLErrorBlock failure);
void lightBetaSwitchModifyWithDeviceID(const VLText& deviceID, const VLText& switchID, const VLText& switchName,
                                       VLVoidBlock success, VLErrorBlock failure);
void lightBetaSwitchBatchflagWithDeviceID(const VLText& deviceID, const VLText& IDsOn, const VLText& IDsOff,
                                          const VLText& groupCode, VLVoidBlock success, VLErrorBlock failure);
void lightGroupModifyWithDeviceID(const VLText& deviceID, const VLText& groupID, const VLText& groupName,
                                  const VLText& ext, VLVoidBlock success, VLErrorBlock failure);
void lightGroupListWithDeviceID(const VLText& deviceID, const VLText& groupID, const VLText& sub, VLValueBlock success,
                                VLErrorBlock failure);
void lightGroupAddDeviceID(const VLText& deviceID, const VLText& groupName, const VLText& ext, VLVoidBlock success,
                           VLErrorBlock failure);
void lightGroupDeleteWitchDeviceID(const VLText& deviceID, const VLText& groupID, VLVoidBlock success,
                                   VLErrorBlock failure);
void lightControllerModifyWithDeviceID(const VLText& deviceID, const VLText& controllerID, const VLText& controllerName,
                                       VLVoidBlock success, VLErrorBlock failure);
// At least one of controllerID and controllerCode.
void lightControllerGetWithDeviceID(const VLText& deviceID, const VLText& controllerID, const VLText& controllerCode,
                                    VLValueBlock success, VLErrorBlock failure);
// The group icon; with no token held it fails as a missing argument (40001). Success receives nil.
void lightImage(const VLImage& image, const VLText& groupID, VLValueBlock success, VLErrorBlock failure);

// Smart home: the product catalogue, smart devices, gateway sub-devices ("/gateway/..."), zigbee
// devices and alarm areas.
void smartProductCategorySuccess(VLValueBlock success, VLErrorBlock failure);
void smartProductCategorySecondaryWithCategoryID(const VLText& categoryID, VLValueBlock Success, VLErrorBlock failure);
void smartProductUpdateWithOS(const VLText& OS, const VLText& pluginID, VLValueBlock success, VLErrorBlock failure);
// Always a list, empty when the reply holds none.
void smartDeviceListSuccess(VLDeviceListBlock success, VLErrorBlock failure);
void smartDeviceDetailWithDeviceID(const VLText& deviceID, const VLText& gatewayDeviceID, VLDeviceBlock Success,
                                   VLErrorBlock failure);
// Always a list, empty when the reply holds none.
void smartGatewaySubdeviceListWithDeviceID(const VLText& deviceID, VLDeviceListBlock Success, VLErrorBlock failure);
void smartGatewaySubdeviceAddWithDeviceID(const VLText& deviceID, const VLText& type, const VLText& frequency,
                                          const VLText& typeCode, const VLText& subTypeCode, const VLText& subDeviceID,
                                          VLVoidBlock success, VLErrorBlock failure);
void smartGatewaySubdeviceEditWithDeviceID(const VLText& deviceID, const VLText& gatewayDeviceID, const VLText& subname,
                                           const VLText& subDesc, VLVoidBlock Success, VLErrorBlock failure);
void smartGatewaySubdeviceDelWithDeviceID(const VLText& deviceID, const VLText& gatewayDeviceID, VLVoidBlock Success,
                                          VLErrorBlock failure);
// None (nil) when the reply holds no list.
void zigbeeDeviceListWithDeviceID(const VLText& deviceID, VLOptionalRecordListBlock<VLDevice> success,
                                  VLErrorBlock failure);
void zigbeeDeviceEditWithDeviceID(const VLText& deviceID, const VLText& ieee, const VLText& endPoint,
                                  const VLText& title, VLVoidBlock success, VLErrorBlock failure);
void zigbeeDeviceDeleteWithDeviceID(const VLText& deviceID, const VLText& ieee, const VLText& endPoint,
                                    const VLText& shortAddr, VLVoidBlock success, VLErrorBlock failure);
void alarmAreaListWithDeviceID(const VLText& deviceID, const VLText& alarmType, VLValueBlock success,
                               VLErrorBlock failure);
void alarmAreaEditWithDeviceID(const VLText& deviceID, const VLText& areaID, const VLText& title, VLVoidBlock success,
                               VLErrorBlock failure);

// Scenes and gateway actions ("/gateway/action/...").
// None (nil) when the reply holds no list.
void smartSceneListSuccess(VLOptionalRecordListBlock<VLScene> success, VLErrorBlock failure);
void smartSceneCurrent(VLRecordBlock<VLScene> success, VLErrorBlock failure);
void smartSceneControlWithSceneID(const VLText& sceneID, VLVoidBlock Success, VLErrorBlock failure);
void smartSceneAddWithTitle(const VLText& title, const VLText& sceneDesc, VLVoidBlock Success, VLErrorBlock failure);
void smartSceneEditWithSceneID(const VLText& sceneID, const VLText& title, const VLText& sceneDesc,
                               const VLText& command, VLVoidBlock Success, VLErrorBlock failure);
void smartSceneDelWithSceneId(const VLText& sceneId, VLVoidBlock Success, VLErrorBlock failure);
// Always a list, empty when the reply holds none.
void smartSceneDeviceListWithSceneID(const VLText& sceneID, VLDeviceListBlock Success, VLErrorBlock failure);
void smartSceneDeviceDetailWithSceneID(const VLText& sceneID, const VLText& deviceID, const VLText& gatewayDeviceID,
                                       VLDeviceBlock Success, VLErrorBlock failure);
void smartSceneDeviceAddWithSceneID(const VLText& sceneID, const VLText& deviceID, const VLText& gatewayDeviceID,
                                    const VLText& command, VLVoidBlock Success, VLErrorBlock failure);
void smartSceneDeviceDelWithSceneID(const VLText& sceneID, const VLText& deviceID, const VLText& gatewayDeviceID,
                                    VLVoidBlock Success, VLErrorBlock failure);
void smartSceneGatewayTypeWithSceneID(const VLText& sceneID, const VLText& deviceID, VLValueBlock Success,
                                      VLErrorBlock failure);
// Always a list, empty when the reply holds none.
void smartSceneGatewaySubdeviceWithSceneID(const VLText& sceneID, const VLText& deviceID, const VLText& typecode,
                                           VLDeviceListBlock Success, VLErrorBlock failure);
void smartSceneGatewayTypeConfigWithSceneID(const VLText& sceneID, const VLText& deviceID, const VLText& typecode,
                                            const VLText& config, VLVoidBlock Success, VLErrorBlock failure);
void smartSceneActionWithSceneID(const VLText& sceneID, const VLText& actionID, const VLText& type, VLVoidBlock Success,
                                 VLErrorBlock failure);
// Always a list, empty when the reply holds none.
void smartSceneGatewaySafetyListWithSceneID(const VLText& sceneID, const VLText& deviceID,
                                            const VLText& gatewayDeviceID, const VLText& subTypeCode,
                                            VLRecordListBlock<VLAction> Success, VLErrorBlock failure);
void smartSceneGatewaySafetyEditWithSceneID(const VLText& sceneID, const VLText& deviceID,
                                            const VLText& gatewayDeviceID, const VLText& actionCode,
                                            const VLText& command, const VLText& subTypeCode, VLVoidBlock Success,
                                            VLErrorBlock failure);
// Always a list, empty when the reply holds none.
void smartGatewayActionListWithDeviceID(const VLText& deviceID, const VLText& gatewayDeviceID,
                                        const VLText& subTypeCode, VLRecordListBlock<VLAction> Success,
                                        VLErrorBlock failure);
void smartGatewayActionEditWithDeviceID(const VLText& deviceID, const VLText& gatewayDeviceID, const VLText& actionCode,
                                        const VLText& title, const VLText& actionDesc, const VLText& command,
                                        const VLText& subTypeCode, VLVoidBlock Success, VLErrorBlock failure);
void smartGatewayActionAddWithDeviceID(const VLText& deviceID, const VLText& gatewayDeviceID, const VLText& actionCode,
                                       const VLText& title, const VLText& actionDesc, const VLText& command,
                                       const VLText& subTypeCode, const VLText& allowRemoval, VLVoidBlock Success,
                                       VLErrorBlock failure);
// The action code comes before the gateway device here, unlike edit and add.
void smartGatewayActionDelWithDeviceID(const VLText& deviceID, const VLText& actionCode, const VLText& gatewayDeviceID,
                                       const VLText& subTypeCode, VLVoidBlock Success, VLErrorBlock failure);

// Push messages: the phone's push token ("ticket") and the messages pushed to the user.
void userBindiPhoneToken(const VLText& ticket, VLVoidBlock success, VLErrorBlock failure);
void userCleariPhonePushWithTicket(const VLText& ticket, VLVoidBlock success, VLErrorBlock failure);
void userUnbindiPhoneToken(const VLText& ticket, VLVoidBlock success, VLErrorBlock failure);
// A page below 1 is asked for as page 1.
void messagePushListWithPage(long long page, VLRecordListBlock<VLMessage> success, VLErrorBlock failure);

// Device data: series, the GPS fence, a city's air quality and data read over Bluetooth.
void dataControlWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& sensorType,
                             const VLText& dataType, const VLText& FType, const VLText& page, const VLText& timerID,
                             VLValueBlock success, VLErrorBlock failure);
void dataPowerWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& sensorType,
                           const VLText& dataType, const VLText& date, VLRecordListBlock<VLHistoryData> success,
                           VLErrorBlock failure);
void dataHistoryWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& page, const VLText& date,
                             VLRecordListBlock<VLHistoryData> success, VLErrorBlock failure);
void gpsFenceWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& sensorType,
                          VLValueBlock success, VLErrorBlock failure);
// Never fails for want of a token: "token" goes only while one is held.
void weatherAirQualityWithCityID(const VLText& cityID, const VLText& ip, VLValueBlock success, VLErrorBlock failure);
// Does nothing: sends no request and calls neither block.
void timerListWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& sensorType,
                           VLValueBlock success, VLErrorBlock failure);
// `dataDictionary` travels as its JSON text under "data"; one that cannot be written as JSON text
// fails as a missing argument.
void bluetoothUploadDataWithDeviceID(const VLText& deviceID, const VLText& sensorID, const VLText& sensorType,
                                     const std::optional<nlohmann::json>& dataDictionary, VLVoidBlock success,
                                     VLErrorBlock failure);

// Updates, feedback, barcodes and the market text.
void updateAPPWithVersionCode(const VLText& versionCode, const VLText& os, VLValueBlock success, VLErrorBlock failure);
void updateHardwareWithDeviceID(const VLText& deviceID, VLValueBlock success, VLErrorBlock failure);
// The request carries the configured company identifier whatever `companyID` is; it is required
// all the same. The model travels as "device_modle".
void updateVendorWithCompanyID(const VLText& companyID, const VLText& deviceType, const VLText& deviceModel,
                               VLValueBlock success, VLErrorBlock failure);
void suggestionTypeListSuccess(VLValueBlock success, VLErrorBlock failure);
// A type of 0 is missing; it travels as 32-bit "%d".
void suggestionAdd(const VLText& content, long long type, const VLText& email, const VLText& mobile,
                   VLVoidBlock success, VLErrorBlock failure);
// An action type of 0 is missing, and so is the device of action type 1; the type travels with at
// least two digits ("01"). Success receives the reply's "bar_code".
void barcodeGenerateWithActionType(long long actionType, const VLText& deviceID, VLValueBlock success,
                                   VLErrorBlock failure);
void barcodeParseWithBarcode(const VLText& barcode, VLValueBlock success, VLErrorBlock failure);
void barcodeAuthWithBarcode(const VLText& barcode, VLVoidBlock success, VLErrorBlock failure);
// The market text. Exactly one block per request: a body that is no error envelope goes to
// success as the body's text (a plain text, or a success envelope as it stands); an error envelope
// goes to failure with its error value; a transport failure to the global failure handler, then
// failure.
void commonMarketSuccess(std::function<void(const std::string&)> success, VLErrorBlock failure);

}  // namespace VLAPI
