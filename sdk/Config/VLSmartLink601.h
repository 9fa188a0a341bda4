#pragma once
// Provisioning mode 2: AirKiss and SmartLink 600 in one stream. Every 3 s it sends an AirKiss
// leading part, an AirKiss magic, prefix and sequence run and a SmartLink 600 cycle, until the
// AirKiss echo arrives; SMNT discovery starts 8 s after the start (it does not wait for the echo)
// and the first accepted reply is reported. A time limit, or a phone without a joined Wi-Fi
// network (at once), ends it with a failure ("error", 0) (the run: VLBroadcastRun).
//
// Threads: main thread only; the delegate is called there. The sending runs on a serial queue
// "AirKiss"; after stop() nothing is sent and nothing is reported.
#include <memory>
#include <optional>
#include <string>

#include "platform/Error.h"
#include "platform/StopFlag.h"
#include "sdk/Config/JMAirKissConnection.h"
#include "sdk/Config/VLBroadcastRun.h"
#include "sdk/Config/VLReplyFilter.h"
#include "sdk/Config/VLSmartLink600.h"

class VLSmartLink601Delegate {
public:
    virtual ~VLSmartLink601Delegate() = default;
    virtual void smartLink601SuccessWithDeviceID(const std::optional<std::string>& deviceID,
                                                 const std::string& type) = 0;
    virtual void smartLink601FailureWithError(const platform::Error& /*error*/) {}
};

class VLSmartLink601 : public VLBroadcastRun {
public:
    static constexpr double kDiscoveryDelay = 8.0;
    static constexpr double kPassInterval = 3.0;

    VLSmartLink601() : VLBroadcastRun(kDiscoveryDelay) {}

    void setDelegate(std::weak_ptr<VLSmartLink601Delegate> delegate) { delegate_ = std::move(delegate); }
    void configWithPassword(const std::optional<std::string>& password, const std::optional<std::string>& companyID,
                            const VLReplyFilter::Types& types, long timeout);

    // Made on first use.
    std::shared_ptr<JMAirKissConnection> airConfig();
    std::shared_ptr<VLSmartLink600> link();
    bool isDone() const { return doneFlag_ && doneFlag_->isRaised(); }

protected:
    bool startSenders(const std::string& ssid) override;
    void stopSenders() override;
    void reportSuccess(const std::optional<std::string>& deviceID, const std::string& type) override;
    void reportFailure(const platform::Error& error) override;

private:
    std::shared_ptr<JMAirKissConnection> airConfig_;
    std::shared_ptr<VLSmartLink600> link_;
    // Ends the sending loop: the echo or stop() raises it.
    std::shared_ptr<platform::StopFlag> doneFlag_;
    std::weak_ptr<VLSmartLink601Delegate> delegate_;
};
