#pragma once
// The one run of every broadcast provisioning method (AirKiss, SmartLink 601, the multicast frames
// and the mixed mode); each method fills it with its senders and its reports:
//
//   no joined Wi-Fi network, or senders that cannot start   stop, then fail ("error", 0), at once
//   otherwise                                               the time limit (none below 1 s), the
//                                                           senders, SMNT discovery after the
//                                                           method's delay
//   the first reply that passes the filter (VLReplyFilter)  success, then stop
//     and the method's host check
//   the time limit                                          stop, then fail ("error", 0)
//
// stop() ends all of it: the limit, a discovery start still waiting, discovery and the senders;
// nothing is reported after it, and a run reports once. A new run on the same object first ends
// the previous one's limit, waiting start and discovery; its senders restart themselves.
//
// Threads: main thread only; the reports arrive there.
#include <memory>
#include <optional>
#include <string>

#include "platform/Error.h"
#include "platform/Timer.h"
#include "sdk/Config/VLReplyFilter.h"
#include "sdk/Config/VLSMNTStep.h"

class VLBroadcastRun : public std::enable_shared_from_this<VLBroadcastRun> {
public:
    virtual ~VLBroadcastRun() = default;

    // SMNT discovery now; the run calls it after the method's delay.
    void startSendSMNT();
    // The time limit: stop, then the failure.
    void timeout();
    void stop();

    const std::shared_ptr<VLSMNTStep>& discovery() const { return step_; }

protected:
    explicit VLBroadcastRun(double discoveryDelay) : discoveryDelay_(discoveryDelay) {}

    // A run that carries `password` on the phone's joined network, for devices that pass the
    // filters, within `timeout` s.
    void run(const std::optional<std::string>& password, const std::optional<std::string>& companyID,
             const VLReplyFilter::Types& types, long timeout);
    const std::optional<std::string>& password() const { return password_; }
    // Unless stopped: stop, then the failure ("error", 0).
    void fail();

    // The method's part. Its senders on the network `ssid`: false when nothing can be sent.
    virtual bool startSenders(const std::string& ssid) = 0;
    // Ends the senders; nothing is sent after it. Every stop calls it, also before any start.
    virtual void stopSenders() = 0;
    // Whether a reply from `host` may be the device; every host by default.
    virtual bool acceptsHost(const std::string& /*host*/) const { return true; }
    virtual void reportSuccess(const std::optional<std::string>& deviceID, const std::string& type) = 0;
    virtual void reportFailure(const platform::Error& error) = 0;

    // This object as the method it is, for the blocks the method hands its senders.
    template <class Method>
    std::weak_ptr<Method> weakMethod() {
        return std::static_pointer_cast<Method>(shared_from_this());
    }

private:
    // The previous run's limit, waiting discovery start and discovery.
    void endDiscovery();

    const double discoveryDelay_;
    std::optional<std::string> password_;
    std::shared_ptr<VLSMNTStep> step_;
    std::shared_ptr<platform::Timer> limit_, delayedStart_;
    bool stopped_ = false;
};
