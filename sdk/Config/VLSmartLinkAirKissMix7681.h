#pragma once
// Provisioning mode 3: the multicast frames and AirKiss at the same time. An AirKiss echo ends the
// AirKiss broadcasts only; the frames go on. SMNT discovery starts 10 s after the start and the
// first accepted reply is reported; a time limit, or a phone without a joined Wi-Fi network (at
// once), ends it with a failure ("error", 0) (the run: VLBroadcastRun). Without a multicast key it
// says so in the log and runs AirKiss alone.
//
// Threads: main thread only; the delegate is called there. After stop() nothing is sent and
// nothing is reported.
#include <memory>
#include <optional>
#include <string>

#include "platform/Error.h"
#include "sdk/Config/JMAirKissConnection.h"
#include "sdk/Config/VL7681Sender.h"
#include "sdk/Config/VLBroadcastRun.h"
#include "sdk/Config/VLReplyFilter.h"

class VLSmartLinkAirKissMix7681Delegate {
public:
    virtual ~VLSmartLinkAirKissMix7681Delegate() = default;
    virtual void smartLinkSuccessWithDeviceID(const std::optional<std::string>& deviceID, const std::string& type) = 0;
    virtual void smartLinkFailureWithError(const platform::Error& /*error*/) {}
};

class VLSmartLinkAirKissMix7681 : public VLBroadcastRun {
public:
    static constexpr double kDiscoveryDelay = 10.0;

    VLSmartLinkAirKissMix7681() : VLBroadcastRun(kDiscoveryDelay) {}

    void setDelegate(std::weak_ptr<VLSmartLinkAirKissMix7681Delegate> delegate) { delegate_ = std::move(delegate); }
    void configWithPassword(const std::optional<std::string>& password, const std::optional<std::string>& companyID,
                            const VLReplyFilter::Types& types, long timeout);

    // Made on first use.
    std::shared_ptr<VL7681Sender> sender7681();
    std::shared_ptr<JMAirKissConnection> airKissConnection();

protected:
    bool startSenders(const std::string& ssid) override;
    void stopSenders() override;
    void reportSuccess(const std::optional<std::string>& deviceID, const std::string& type) override;
    void reportFailure(const platform::Error& error) override;

private:
    std::shared_ptr<VL7681Sender> sender_;
    std::shared_ptr<JMAirKissConnection> connection_;
    std::weak_ptr<VLSmartLinkAirKissMix7681Delegate> delegate_;
};
