#include "sdk/Config/VLSmartLinkAirKissMix7681.h"

#include "platform/Log.h"
#include "sdk/Tool/VLTool.h"

std::shared_ptr<VL7681Sender> VLSmartLinkAirKissMix7681::sender7681() {
    if (!sender_) sender_ = std::make_shared<VL7681Sender>();
    return sender_;
}

std::shared_ptr<JMAirKissConnection> VLSmartLinkAirKissMix7681::airKissConnection() {
    if (!connection_) connection_ = JMAirKissConnection::make();
    return connection_;
}

void VLSmartLinkAirKissMix7681::configWithPassword(const std::optional<std::string>& password,
                                                   const std::optional<std::string>& companyID,
                                                   const VLReplyFilter::Types& types, long timeout) {
    if (step_) step_->stop();
    stopped_ = false;
    std::weak_ptr<VLSmartLinkAirKissMix7681> weak = weak_from_this();
    step_ = VLSMNTStep::make(companyID, types);
    step_->limit(timeout, [weak] {
        if (auto self = weak.lock()) self->timeout();
    });
    // The echo ends the AirKiss part only.
    std::weak_ptr<JMAirKissConnection> connection = airKissConnection();
    airKissConnection()->setConnectionSuccess([connection](const std::vector<uint8_t>&) {
        if (auto c = connection.lock()) c->closeConnection();
    });
    airKissConnection()->setConnectionFailure([] {});
    auto ssid = VLTool::SSID();
    if (!ssid || ssid->empty()) {
        stop();
        if (auto delegate = delegate_.lock()) delegate->smartLinkFailureWithError({"error", 0, nullptr});
        return;
    }
    airKissConnection()->connectAirKissWithSSID(ssid, password);
    step_->after(kDiscoveryDelay, [weak] {
        if (auto self = weak.lock()) self->startSendSMNT();
    });
    if (VL7681Sender::hasKey()) {
        sender7681()->startWithSSID(*ssid, password.value_or(""));
    } else {
        platform::Log::write("VLSmartLinkAirKissMix7681: no multicast key is configured, AirKiss alone");
    }
}

void VLSmartLinkAirKissMix7681::startSendSMNT() {
    if (!step_) return;
    std::weak_ptr<VLSmartLinkAirKissMix7681> weak = weak_from_this();
    step_->start([weak](const std::optional<std::string>& deviceID, const std::string& type) {
        auto self = weak.lock();
        if (!self || self->stopped_) return;
        auto keep = self;
        if (auto delegate = self->delegate_.lock()) delegate->smartLinkSuccessWithDeviceID(deviceID, type);
        self->stop();
    });
}

void VLSmartLinkAirKissMix7681::timeout() {
    if (stopped_) return;
    stop();
    if (auto delegate = delegate_.lock()) delegate->smartLinkFailureWithError({"error", 0, nullptr});
}

void VLSmartLinkAirKissMix7681::stop() {
    stopped_ = true;
    if (step_) step_->stop();
    if (connection_) connection_->closeConnection();
    if (sender_) sender_->stop();
}
