/*
 * Wraps one SMNT discovery with the caller's company and type filters and an optional host check.
 * Only the first reply that passes them is reported; replies after stop or after that report are
 * dropped.
 */
#include "sdk/Config/VLSMNTStep.h"

std::shared_ptr<VLSMNTStep> VLSMNTStep::make(std::optional<std::string> companyID, VLReplyFilter::Types types) {
    auto step = std::make_shared<VLSMNTStep>();
    step->companyID_ = std::move(companyID);
    step->types_ = std::move(types);
    step->sendSMNT_ = VLSendSMNT::make();
    return step;
}

void VLSMNTStep::start(Report report, HostCheck check) {
    if (stopped_) return;
    receiveDeviceID_ = false;
    // The reply block holds only a weak reference, so it does not keep the step alive, and a
    // released step ignores late replies.
    std::weak_ptr<VLSMNTStep> weak = weak_from_this();
    sendSMNT_->sendSMNTReceiveDeviceMessage(
        [weak, report, check](const std::optional<std::string>& deviceID, const std::optional<std::string>& companyID,
                              const std::string& type, const std::vector<uint8_t>& address) {
            auto self = weak.lock();
            if (!self || self->stopped_ || self->receiveDeviceID_) return;
            if (!VLReplyFilter::accepts(self->companyID_, self->types_, companyID, type)) return;
            if (check && !check(VLSendSMNT::hostText(address))) return;
            // Set before report runs, so a reply that arrives during report is dropped.
            self->receiveDeviceID_ = true;
            if (report) report(deviceID, type);
        });
}

void VLSMNTStep::stop() {
    stopped_ = true;
    sendSMNT_->stop();
}
