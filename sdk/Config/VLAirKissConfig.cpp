#include "sdk/Config/VLAirKissConfig.h"

#include "sdk/Tool/VLTool.h"

std::shared_ptr<JMAirKissConnection> VLAirKissConfig::airKissConnection() {
    if (!connection_) connection_ = JMAirKissConnection::make();
    return connection_;
}

void VLAirKissConfig::configWithPassword(const std::optional<std::string>& password,
                                         const std::optional<std::string>& companyID, const VLReplyFilter::Types& types,
                                         long timeout) {
    if (step_) step_->stop();
    stopped_ = false;
    std::weak_ptr<VLAirKissConfig> weak = weak_from_this();
    step_ = VLSMNTStep::make(companyID, types);
    step_->limit(timeout, [weak] {
        if (auto self = weak.lock()) self->timeout();
    });
    // The echo's sender, as plain IPv4 text (an IPv4-mapped IPv6 address is cut after "ffff:").
    airKissConnection()->setConnectionSuccess([weak](const std::vector<uint8_t>& address) {
        if (auto self = weak.lock()) self->deviceIp_ = VLSendSMNT::hostText(address);
    });
    airKissConnection()->setConnectionFailure([weak] {
        if (auto self = weak.lock()) self->fail();
    });
    auto ssid = VLTool::SSID();
    if (!ssid || ssid->empty()) {
        // Not on a Wi-Fi network: nothing to send.
        stop();
        if (auto delegate = delegate_.lock()) delegate->airKissConfigFailureWithError({"error", 0, nullptr});
        return;
    }
    airKissConnection()->connectAirKissWithSSID(ssid, password);
    step_->after(kDiscoveryDelay, [weak] {
        if (auto self = weak.lock()) self->startSendSMNT();
    });
}

void VLAirKissConfig::startSendSMNT() {
    if (!step_) return;
    std::weak_ptr<VLAirKissConfig> weak = weak_from_this();
    step_->start(
        [weak](const std::optional<std::string>& deviceID, const std::string& type) {
            auto self = weak.lock();
            if (!self || self->stopped_) return;
            auto keep = self;
            if (auto delegate = self->delegate_.lock()) delegate->airKissConfigSuccessWithDeviceID(deviceID, type);
            self->stop();
        },
        [weak](const std::string& host) {
            auto self = weak.lock();
            // Only the device that echoed: a reply before any echo counts for nothing.
            return self && self->deviceIp_ && *self->deviceIp_ == host;
        });
}

void VLAirKissConfig::fail() {
    if (stopped_) return;
    stop();
    if (auto delegate = delegate_.lock()) delegate->airKissConfigFailureWithError({"error", 0, nullptr});
}

void VLAirKissConfig::timeout() { fail(); }

void VLAirKissConfig::stop() {
    stopped_ = true;
    if (step_) step_->stop();
    // Closed, not only told to end its run: nothing is sent after a stop.
    if (connection_) connection_->closeConnection();
}
