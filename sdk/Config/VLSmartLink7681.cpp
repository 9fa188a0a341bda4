#include "sdk/Config/VLSmartLink7681.h"

#include "platform/Log.h"
#include "sdk/Tool/VLTool.h"

std::shared_ptr<VL7681Sender> VLSmartLink7681::sender7681() {
    if (!sender_) sender_ = std::make_shared<VL7681Sender>();
    return sender_;
}

void VLSmartLink7681::configWithPassword(const std::optional<std::string>& password,
                                         const std::optional<std::string>& companyID, const VLReplyFilter::Types& types,
                                         long timeout, Success success, Failure failure) {
    platform::Log::write("VLSmartLink7681 开始");
    if (step_) step_->stop();
    stopped_ = false;
    configSuccess = std::move(success);
    configFailure = std::move(failure);
    step_.reset();
    auto ssid = VLTool::SSID();
    if (!ssid || ssid->empty() || !VL7681Sender::hasKey()) {
        // Nothing can be sent: no network to name, or no key to encrypt the frames with.
        if (!VL7681Sender::hasKey()) platform::Log::write("VLSmartLink7681: no multicast key is configured");
        this->timeout();
        return;
    }
    std::weak_ptr<VLSmartLink7681> weak = weak_from_this();
    step_ = VLSMNTStep::make(companyID, types);
    step_->limit(timeout, [weak] {
        if (auto self = weak.lock()) self->timeout();
    });
    step_->after(kDiscoveryDelay, [weak] {
        if (auto self = weak.lock()) self->startSendSMNT();
    });
    sender7681()->startWithSSID(*ssid, password.value_or(""));
}

void VLSmartLink7681::startSendSMNT() {
    if (!step_) return;
    std::weak_ptr<VLSmartLink7681> weak = weak_from_this();
    step_->start([weak](const std::optional<std::string>& deviceID, const std::string& type) {
        auto self = weak.lock();
        if (!self || self->stopped_) return;
        auto keep = self;
        if (auto success = self->configSuccess) success(deviceID, type);
        self->stop();
    });
}

void VLSmartLink7681::timeout() {
    if (stopped_) return;
    stop();
    if (auto failure = configFailure) failure({"error", 0, nullptr});
}

void VLSmartLink7681::stop() {
    platform::Log::write("VLSmartLink7681 停止");
    stopped_ = true;
    if (step_) step_->stop();
    if (sender_) sender_->stop();
}
