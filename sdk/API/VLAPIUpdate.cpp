// The update, feedback, barcode and market operations of the cloud API.
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLIOTTool.h"
#include "sdk/API/VLOperation.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Model/VLResultCode.h"
#include "sdk/Tool/VLNetworking.h"

namespace VLAPI {

// Sent with VLTokenMode::None, like the hardware and vendor update calls, and hands back the
// payload unchanged.
void updateAPPWithVersionCode(const VLText& versionCode, const VLText& os, VLValueBlock success, VLErrorBlock failure) {
    VLRun({"/update/app", VLTokenMode::None, {VLRequired("version_code", versionCode), VLRequired("os", os)}},
          VLPayloadReply(std::move(success)), failure);
}

void updateHardwareWithDeviceID(const VLText& deviceID, VLValueBlock success, VLErrorBlock failure) {
    VLRun({"/update/hardware", VLTokenMode::None, {VLRequired("device_id", deviceID)}},
          VLPayloadReply(std::move(success)), failure);
}

// The model goes under the key device_modle as written, through VLOptional; the type is required.
void updateVendorWithCompanyID(const VLText& companyID, const VLText& deviceType, const VLText& deviceModel,
                               VLValueBlock success, VLErrorBlock failure) {
    // The pipeline sets "company_id" to the configured identifier over this one.
    VLRun({"/update/vendor",
           VLTokenMode::None,
           {VLRequired("company_id", companyID), VLRequired("device_type", deviceType),
            VLOptional("device_modle", deviceModel)}},
          VLPayloadReply(std::move(success)), failure);
}

void suggestionTypeListSuccess(VLValueBlock success, VLErrorBlock failure) {
    VLRun({"/suggestion/type_list", VLTokenMode::Placeholder, {}}, VLPayloadReply(std::move(success)), failure);
}

// type is formatted with VLIntegerFormat::Int. company_id is not a parameter: it comes from
// companyID() and is sent through VLAlways.
void suggestionAdd(const VLText& content, long long type, const VLText& email, const VLText& mobile,
                   VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/suggestion/add",
           VLTokenMode::Placeholder,
           {VLRequired("content", content), VLRequiredInteger("type", type, VLIntegerFormat::Int),
            VLAlways("company_id", companyID()), VLOptional("email", email), VLOptional("mobile", mobile)}},
          VLEmptyReply(std::move(success)), failure);
}

void barcodeGenerateWithActionType(long long actionType, const VLText& deviceID, VLValueBlock success,
                                   VLErrorBlock failure) {
    // Action type 1 concerns a device and cannot go without one.
    constexpr long long kDeviceAction = 1;
    // action_type is formatted with VLIntegerFormat::TwoDigits. device_id stays VLOptional in the
    // list; the need for it is expressed only through otherArgumentsPresent.
    VLOperation operation{
        "/barcode/generate",
        VLTokenMode::Placeholder,
        {VLRequiredInteger("action_type", actionType, VLIntegerFormat::TwoDigits), VLOptional("device_id", deviceID)}};
    // This is false only for action 1 without a device id. Action 1 with an id gives true, and
    // action 2 without one also gives true.
    operation.otherArgumentsPresent = actionType != kDeviceAction || deviceID.has_value();
    // VLMemberReply is given the key bar_code, so success is fed from that member rather than from
    // the whole payload.
    VLRun(operation, VLMemberReply("bar_code", std::move(success)), failure);
}

void barcodeParseWithBarcode(const VLText& barcode, VLValueBlock success, VLErrorBlock failure) {
    // The parse call hands back the payload, while the auth call below gives success no value.
    VLRun({"/barcode/parse", VLTokenMode::Placeholder, {VLRequired("bar_code", barcode)}},
          VLPayloadReply(std::move(success)), failure);
}

void barcodeAuthWithBarcode(const VLText& barcode, VLVoidBlock success, VLErrorBlock failure) {
    VLRun({"/barcode/auth", VLTokenMode::Placeholder, {VLRequired("bar_code", barcode)}},
          VLEmptyReply(std::move(success)), failure);
}

void commonMarketSuccess(std::function<void(const std::string&)> success, VLErrorBlock failure) {
    // The market answers with a text rather than an envelope, so it is signed and sent here and
    // read past the envelope; it asks for no token and so is never refused for want of one.
    auto parameters = VLIOTTool::processParamers(VLParameters{}, true);
    std::string url = VLAPIManager::shareAPIManager()->baseURL() + "/common/market";
    VLNetworking::postURL(
        url, parameters.value_or(VLParameters{}),
        [success, failure](const std::string& bytes) {
            // Only bytes that parse into a result with a non-success code go to failure. Bytes
            // that do not parse, and success envelopes, reach success as the whole raw text.
            auto result = VLIOTTool::resultFromResponse(bytes);
            if (result && !VLResultCode::isSuccess(result->result_code)) {
                VLIOTTool::handleFailureError(VLIOTTool::errorFromResult(*result), failure);
                return;
            }
            if (success) success(bytes);
        },
        [failure](const platform::Error& error) { VLIOTTool::handleFailureError(error, failure); });
}

}  // namespace VLAPI
