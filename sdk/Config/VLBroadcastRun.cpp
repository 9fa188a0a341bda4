/*
 * Drives one provisioning attempt for any broadcast method. run() starts the method's senders, an
 * optional time limit and a delayed SMNT discovery; the first accepted reply or the limit ends it
 * through stop(). stopped_ is the guard that turns later timer and discovery callbacks into no-ops
 * and lets a run report only once.
 */
#include "sdk/Config/VLBroadcastRun.h"

#include "sdk/Tool/VLTool.h"

void VLBroadcastRun::run(const std::optional<std::string>& password, const std::optional<std::string>& companyID,
                         const VLReplyFilter::Types& types, long timeout) {
    // Ends the previous run's timers and discovery before stopped_ is cleared, so nothing of that
    // run can fire into this one.
    endDiscovery();
    stopped_ = false;
    password_ = password;
    auto ssid = VLTool::SSID();
    // Not on a Wi-Fi network, or nothing to send with: the run ends before it begins.
    if (!ssid || ssid->empty() || !startSenders(*ssid)) {
        fail();
        return;
    }
    step_ = VLSMNTStep::make(companyID, types);
    std::weak_ptr<VLBroadcastRun> weak = weak_from_this();
    // A timeout below 1, such as 0, leaves the run without a limit; 30 calls timeout() after 30 s.
    if (timeout >= 1) {
        limit_ = platform::Timer::scheduled(static_cast<double>(timeout), false, [weak](const auto&) {
            if (auto self = weak.lock()) self->timeout();
        });
    }
    delayedStart_ = platform::Timer::scheduled(discoveryDelay_, false, [weak](const auto&) {
        auto self = weak.lock();
        // Checked as well as invalidated, so a start still pending after a stop sends nothing.
        if (self && !self->stopped_) self->startSendSMNT();
    });
}

void VLBroadcastRun::startSendSMNT() {
    if (!step_) return;
    std::weak_ptr<VLBroadcastRun> weak = weak_from_this();
    step_->start(
        [weak](const std::optional<std::string>& deviceID, const std::string& type) {
            auto self = weak.lock();
            if (!self || self->stopped_) return;
            // The report may release the method's owner: it lives until its stop is done.
            auto keep = self;
            self->reportSuccess(deviceID, type);
            self->stop();
        },
        [weak](const std::string& host) {
            auto self = weak.lock();
            return self && self->acceptsHost(host);
        });
}

void VLBroadcastRun::fail() {
    // Makes the failure report once: a second fail, or one after a success, finds the run stopped.
    if (stopped_) return;
    // The report may release the method's owner.
    auto keep = weak_from_this().lock();
    stop();
    reportFailure({"error", 0, nullptr});
}

void VLBroadcastRun::timeout() { fail(); }

void VLBroadcastRun::endDiscovery() {
    if (limit_) limit_->invalidate();
    if (delayedStart_) delayedStart_->invalidate();
    limit_.reset();
    delayedStart_.reset();
    if (step_) step_->stop();
}

void VLBroadcastRun::stop() {
    // Set first so callbacks reached while discovery and senders are torn down see the run as
    // stopped.
    stopped_ = true;
    endDiscovery();
    stopSenders();
}
