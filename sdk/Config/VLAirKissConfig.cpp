/*
 * Fills the broadcast run with AirKiss. Its senders are one connection, made on first use. The
 * connection's echo records the device address, which the run's host check compares each reply
 * with, and the connection's failure ends the run. Reports go to a delegate held weakly.
 */
#include "sdk/Config/VLAirKissConfig.h"

std::shared_ptr<JMAirKissConnection> VLAirKissConfig::airKissConnection() {
    if (!connection_) connection_ = JMAirKissConnection::make();
    return connection_;
}

void VLAirKissConfig::configWithPassword(const std::optional<std::string>& password,
                                         const std::optional<std::string>& companyID, const VLReplyFilter::Types& types,
                                         long timeout) {
    run(password, companyID, types, timeout);
}

bool VLAirKissConfig::startSenders(const std::string& ssid) {
    // Weak handles keep the connection's blocks from holding this object alive; a block that fires
    // after release does nothing.
    auto weak = weakMethod<VLAirKissConfig>();
    // The echo's sender, as plain IPv4 text (an IPv4-mapped IPv6 address is cut after "ffff:").
    airKissConnection()->setConnectionSuccess([weak](const std::vector<uint8_t>& address) {
        if (auto self = weak.lock()) self->deviceIp_ = VLSendSMNT::hostText(address);
    });
    airKissConnection()->setConnectionFailure([weak] {
        if (auto self = weak.lock()) self->fail();
    });
    airKissConnection()->connectAirKissWithSSID(ssid, password());
    // Always true; a connection that fails ends the run later through the failure block set above.
    return true;
}

// Every stop calls this, even before any start, when no connection has been made yet.
void VLAirKissConfig::stopSenders() {
    // Closed, not only told to end its run: nothing is sent after a stop.
    if (connection_) connection_->closeConnection();
}

void VLAirKissConfig::reportSuccess(const std::optional<std::string>& deviceID, const std::string& type) {
    // A delegate already released drops the report.
    if (auto delegate = delegate_.lock()) delegate->airKissConfigSuccessWithDeviceID(deviceID, type);
}

void VLAirKissConfig::reportFailure(const platform::Error& error) {
    if (auto delegate = delegate_.lock()) delegate->airKissConfigFailureWithError(error);
}
