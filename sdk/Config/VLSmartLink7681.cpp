/*
 * Runs mode 1 for VLBroadcastRun: the callbacks given to configWithPassword are stored, and
 * startSenders starts the multicast sender when a key is configured.
 */
#include "sdk/Config/VLSmartLink7681.h"

#include "platform/Log.h"

std::shared_ptr<VL7681Sender> VLSmartLink7681::sender7681() {
    if (!sender_) sender_ = std::make_shared<VL7681Sender>();
    return sender_;
}

void VLSmartLink7681::configWithPassword(const std::optional<std::string>& password,
                                         const std::optional<std::string>& companyID, const VLReplyFilter::Types& types,
                                         long timeout, Success success, Failure failure) {
    platform::Log::write("VLSmartLink7681 开始");
    configSuccess = std::move(success);
    configFailure = std::move(failure);
    run(password, companyID, types, timeout);
}

// Without a key it returns false and the sender is never made.
bool VLSmartLink7681::startSenders(const std::string& ssid) {
    if (!VL7681Sender::hasKey()) {
        // No key to encrypt the frames with: nothing can be sent.
        platform::Log::write("VLSmartLink7681: no multicast key is configured");
        return false;
    }
    sender7681()->startWithSSID(ssid, password().value_or(""));
    return true;
}

void VLSmartLink7681::stopSenders() {
    platform::Log::write("VLSmartLink7681 停止");
    if (sender_) sender_->stop();
}

void VLSmartLink7681::reportSuccess(const std::optional<std::string>& deviceID, const std::string& type) {
    // Calls a copy of the function, so a callback that replaces configSuccess does not destroy the
    // one that is running.
    if (auto success = configSuccess) success(deviceID, type);
}

void VLSmartLink7681::reportFailure(const platform::Error& error) {
    if (auto failure = configFailure) failure(error);
}
