/*
 * Runs mode 2's sending for VLBroadcastRun. startSenders starts a loop on the "AirKiss" queue that
 * interleaves AirKiss and SmartLink 600 cycles until a done flag is raised. The AirKiss echo or
 * stopSenders raises that flag, and the loop then closes both senders.
 */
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
    run(password, companyID, types, timeout);
}

// Raises the previous flag first, so an earlier loop ends. The ssid argument is not used; each
// pass reads the SSID anew.
bool VLSmartLink601::startSenders(const std::string&) {
    if (doneFlag_) doneFlag_->raise();
    link()->setPassword(password());
    auto done = std::make_shared<platform::StopFlag>();
    doneFlag_ = done;
    airConfig()->setConnectionSuccess([done](const std::vector<uint8_t>&) { done->raise(); });

    auto weak = weakMethod<VLSmartLink601>();
    auto air = airConfig();
    auto link600 = link();
    std::string secret = password().value_or("");
    platform::Queue::serial("AirKiss")->async([weak, air, link600, done, secret] {
        // The random character is drawn on the first pass and kept: only the partial lists are sent.
        while (!done->isRaised() && !weak.expired()) {
            air->sendAirKissLeadingPart();
            if (done->isRaised()) break;
            air->sendMagicCodeWithSSID(VLTool::SSID().value_or(""), secret);
            if (done->isRaised()) break;
            link600->send601Data();
            // A pause cut short by the flag ends the loop at once, without the full 3 s wait.
            if (!done->pause(kPassInterval)) break;
        }
        // Runs however the loop ended, so the AirKiss connection is closed and the 600 sender
        // stopped.
        air->closeConnection();
        link600->stop();
    });
    return true;
}

void VLSmartLink601::stopSenders() {
    if (doneFlag_) doneFlag_->raise();
    if (airConfig_) airConfig_->closeConnection();
    if (link_) link_->stop();
    VLLog::saveLog("SmartLink601 stop");
}

// Reports to the delegate only while it is still alive.
void VLSmartLink601::reportSuccess(const std::optional<std::string>& deviceID, const std::string& type) {
    if (auto delegate = delegate_.lock()) delegate->smartLink601SuccessWithDeviceID(deviceID, type);
}

void VLSmartLink601::reportFailure(const platform::Error& error) {
    if (auto delegate = delegate_.lock()) delegate->smartLink601FailureWithError(error);
}
