#pragma once
// Provisioning mode 3: the multicast frames and AirKiss at the same time. An AirKiss echo ends the
// AirKiss broadcasts only; the frames go on. SMNT discovery starts 10 s after the start and the
// first accepted reply is reported; a time limit, or a phone without a joined Wi-Fi network (at
// once), ends it with a failure ("error", 0). Without a multicast key it says so in the log and
// runs AirKiss alone.
//
// Threads: main thread only; the delegate is called there. After stop() nothing is sent and
// nothing is reported.
#include <memory>
#include <optional>
#include <string>

#include "platform/Error.h"
#include "sdk/Config/JMAirKissConnection.h"
#include "sdk/Config/VL7681Sender.h"
#include "sdk/Config/VLReplyFilter.h"
#include "sdk/Config/VLSMNTStep.h"

class VLSmartLinkAirKissMix7681Delegate {
public:
    virtual ~VLSmartLinkAirKissMix7681Delegate() = default;
    virtual void smartLinkSuccessWithDeviceID(const std::optional<std::string>& deviceID, const std::string& type) = 0;
    virtual void smartLinkFailureWithError(const platform::Error& /*error*/) {}
};

class VLSmartLinkAirKissMix7681 : public std::enable_shared_from_this<VLSmartLinkAirKissMix7681> {
public:
    static constexpr double kDiscoveryDelay = 10.0;

    void setDelegate(std::weak_ptr<VLSmartLinkAirKissMix7681Delegate> delegate) { delegate_ = std::move(delegate); }
    void configWithPassword(const std::optional<std::string>& password, const std::optional<std::string>& companyID,
                            const VLReplyFilter::Types& types, long timeout);
    void startSendSMNT();
    void timeout();
    void stop();

    // Made on first use.
    std::shared_ptr<VL7681Sender> sender7681();
    std::shared_ptr<JMAirKissConnection> airKissConnection();
    const std::shared_ptr<VLSMNTStep>& discovery() const { return step_; }

private:
    std::shared_ptr<VL7681Sender> sender_;
    std::shared_ptr<JMAirKissConnection> connection_;
    std::shared_ptr<VLSMNTStep> step_;
    std::weak_ptr<VLSmartLinkAirKissMix7681Delegate> delegate_;
    bool stopped_ = false;
};
