/*
 * Runs AirKiss and the 7681 multicast sender side by side for VLBroadcastRun. Both start together,
 * and the AirKiss echo closes only its own connection. stopSenders closes whichever of the two
 * were made, and replies reach the delegate.
 */
#include "sdk/Config/VLSmartLinkAirKissMix7681.h"

#include "platform/Log.h"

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
    run(password, companyID, types, timeout);
}

// Capturing the connection weakly keeps its callback from holding the connection it belongs to.
// Without a key it still returns true and sends AirKiss alone.
bool VLSmartLinkAirKissMix7681::startSenders(const std::string& ssid) {
    // The echo ends the AirKiss part only.
    std::weak_ptr<JMAirKissConnection> connection = airKissConnection();
    airKissConnection()->setConnectionSuccess([connection](const std::vector<uint8_t>&) {
        if (auto c = connection.lock()) c->closeConnection();
    });
    // An empty handler means an AirKiss failure neither stops the multicast frames nor ends the
    // run.
    airKissConnection()->setConnectionFailure([] {});
    airKissConnection()->connectAirKissWithSSID(ssid, password());
    if (VL7681Sender::hasKey()) {
        sender7681()->startWithSSID(ssid, password().value_or(""));
    } else {
        platform::Log::write("VLSmartLinkAirKissMix7681: no multicast key is configured, AirKiss alone");
    }
    return true;
}

// Only senders already made are touched, so stopping before a start creates nothing.
void VLSmartLinkAirKissMix7681::stopSenders() {
    if (connection_) connection_->closeConnection();
    if (sender_) sender_->stop();
}

void VLSmartLinkAirKissMix7681::reportSuccess(const std::optional<std::string>& deviceID, const std::string& type) {
    if (auto delegate = delegate_.lock()) delegate->smartLinkSuccessWithDeviceID(deviceID, type);
}

void VLSmartLinkAirKissMix7681::reportFailure(const platform::Error& error) {
    if (auto delegate = delegate_.lock()) delegate->smartLinkFailureWithError(error);
}
