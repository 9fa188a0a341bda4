#include "sdk/Config/VLSmartLink601.h"

#include "platform/Queue.h"
#include "sdk/API/VLLog+Remote.h"
#include "sdk/Tool/VLTool.h"

std::shared_ptr<JMAirKissConnection> VLSmartLink601::airConfig() {
    if (!airConfig_) airConfig_ = JMAirKissConnection::make();
    return airConfig_;
}

std::shared_ptr<VLSmartLink600> VLSmartLink601::link() {
    if (!link_) link_ = VLSmartLink600::make();
    return link_;
}

void VLSmartLink601::configWithPassword(const std::optional<std::string>& password,
                                        const std::optional<std::string>& companyID, const VLReplyFilter::Types& types,
                                        long timeout) {
    auto ssid = VLTool::SSID();
    if (!ssid || ssid->empty()) {
        if (auto delegate = delegate_.lock()) delegate->smartLink601FailureWithError({"error", 0, nullptr});
        return;
    }
    if (step_) step_->stop();
    if (doneFlag_) doneFlag_->raise();
    stopped_ = false;
    std::weak_ptr<VLSmartLink601> weak = weak_from_this();
    step_ = VLSMNTStep::make(companyID, types);
    step_->limit(timeout, [weak] {
        if (auto self = weak.lock()) self->timeout();
    });
    link()->setPassword(password);
    auto done = std::make_shared<platform::StopFlag>();
    doneFlag_ = done;
    airConfig()->setConnectionSuccess([done](const std::vector<uint8_t>&) { done->raise(); });

    auto air = airConfig();
    auto link600 = link();
    std::string secret = password.value_or("");
    platform::Queue::serial("AirKiss")->async([weak, air, link600, done, secret] {
        // The random character is drawn on the first pass and kept: only the partial lists are sent.
        while (!done->isRaised() && !weak.expired()) {
            air->sendAirKissLeadingPart();
            if (done->isRaised()) break;
            air->sendMagicCodeWithSSID(VLTool::SSID().value_or(""), secret);
            if (done->isRaised()) break;
            link600->send601Data();
            if (!done->pause(kPassInterval)) break;
        }
        air->closeConnection();
        link600->stop();
    });

    step_->after(kDiscoveryDelay, [weak] {
        if (auto self = weak.lock()) self->startSendSMNT();
    });
}

void VLSmartLink601::startSendSMNT() {
    if (!step_) return;
    std::weak_ptr<VLSmartLink601> weak = weak_from_this();
    step_->start([weak](const std::optional<std::string>& deviceID, const std::string& type) {
        auto self = weak.lock();
        if (!self || self->stopped_) return;
        auto keep = self;
        if (auto delegate = self->delegate_.lock()) delegate->smartLink601SuccessWithDeviceID(deviceID, type);
        self->stop();
    });
}

void VLSmartLink601::timeout() {
    if (stopped_) return;
    stop();
    if (auto delegate = delegate_.lock()) delegate->smartLink601FailureWithError({"error", 0, nullptr});
}

void VLSmartLink601::stop() {
    stopped_ = true;
    if (step_) step_->stop();
    if (doneFlag_) doneFlag_->raise();
    if (airConfig_) airConfig_->closeConnection();
    if (link_) link_->stop();
    VLLog::saveLog("SmartLink601 stop");
}
