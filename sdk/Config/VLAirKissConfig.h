#pragma once
// Provisioning mode 4: AirKiss alone. It broadcasts the AirKiss passes (JMAirKissConnection), starts
// SMNT discovery 10 s after the start and reports the device whose reply comes from the address
// that echoed the random character; a time limit ends it with a failure ("error", 0), and so does
// a phone without a joined Wi-Fi network, at once (the run: VLBroadcastRun).
//
// Threads: main thread only; the delegate is called there. After stop() nothing is sent and
// nothing is reported.
#include <memory>
#include <optional>
#include <string>

#include "platform/Error.h"
#include "sdk/Config/JMAirKissConnection.h"
#include "sdk/Config/VLBroadcastRun.h"
#include "sdk/Config/VLReplyFilter.h"

class VLAirKissConfigDelegate {
public:
    virtual ~VLAirKissConfigDelegate() = default;
    virtual void airKissConfigSuccessWithDeviceID(const std::optional<std::string>& deviceID,
                                                  const std::string& type) = 0;
    virtual void airKissConfigFailureWithError(const platform::Error& /*error*/) {}
};

class VLAirKissConfig : public VLBroadcastRun {
public:
    static constexpr double kDiscoveryDelay = 10.0;

    VLAirKissConfig() : VLBroadcastRun(kDiscoveryDelay) {}

    void setDelegate(std::weak_ptr<VLAirKissConfigDelegate> delegate) { delegate_ = std::move(delegate); }
    void configWithPassword(const std::optional<std::string>& password, const std::optional<std::string>& companyID,
                            const VLReplyFilter::Types& types, long timeout);

    // Made on first use.
    std::shared_ptr<JMAirKissConnection> airKissConnection();
    const std::optional<std::string>& deviceIp() const { return deviceIp_; }

protected:
    bool startSenders(const std::string& ssid) override;
    void stopSenders() override;
    // Only the device that echoed: a reply before any echo counts for nothing.
    bool acceptsHost(const std::string& host) const override { return deviceIp_ && *deviceIp_ == host; }
    void reportSuccess(const std::optional<std::string>& deviceID, const std::string& type) override;
    void reportFailure(const platform::Error& error) override;

private:
    std::shared_ptr<JMAirKissConnection> connection_;
    std::optional<std::string> deviceIp_;
    std::weak_ptr<VLAirKissConfigDelegate> delegate_;
};
