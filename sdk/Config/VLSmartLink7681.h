#pragma once
// Provisioning mode 1: the multicast frames alone (VL7681Sender). SMNT discovery starts 10 s after
// the start and the first accepted reply is reported through the success block; a time limit ends
// it through the failure block ("error", 0), and so do, at once, a phone without a joined Wi-Fi
// network and a missing multicast key (the frames cannot be made without it) (the run:
// VLBroadcastRun).
//
// Threads: main thread only; the blocks are called there. After stop() nothing is sent and no
// block is called.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Error.h"
#include "sdk/Config/VL7681Sender.h"
#include "sdk/Config/VLBroadcastRun.h"
#include "sdk/Config/VLReplyFilter.h"

class VLSmartLink7681 : public VLBroadcastRun {
public:
    static constexpr double kDiscoveryDelay = 10.0;
    using Success = std::function<void(const std::optional<std::string>& deviceID, const std::string& type)>;
    using Failure = std::function<void(const platform::Error& error)>;

    VLSmartLink7681() : VLBroadcastRun(kDiscoveryDelay) {}

    void configWithPassword(const std::optional<std::string>& password, const std::optional<std::string>& companyID,
                            const VLReplyFilter::Types& types, long timeout, Success success, Failure failure);

    // Made on first use.
    std::shared_ptr<VL7681Sender> sender7681();

protected:
    bool startSenders(const std::string& ssid) override;
    void stopSenders() override;
    void reportSuccess(const std::optional<std::string>& deviceID, const std::string& type) override;
    void reportFailure(const platform::Error& error) override;

private:
    Success configSuccess;
    Failure configFailure;
    std::shared_ptr<VL7681Sender> sender_;
};
