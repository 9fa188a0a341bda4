#pragma once
// The SDK's one entry for putting a new device on the home Wi-Fi network, by mode:
//   0 soft AP (VLAPConfig; the SSID argument is used; it fails ("error", 0) at the time limit,
//     when the probe gives up, or when an accepted device would get an empty network name)
//   1 multicast frames (needs the multicast key, VELMORA_MULTICAST_KEY)
//   2 AirKiss and SmartLink 600 in one stream
//   3 multicast frames and AirKiss
//   4 AirKiss
//   5 SMNT discovery alone, for a device already on the network (no time limit, never fails)
// Modes 1 to 4 read the phone's joined network themselves and end with the first device whose
// SMNT reply passes the company and type filters (no company: any; no or empty types: any), or
// fail with ("error", 0) at the time limit (below 1 second: 120). Another mode number writes the
// console line kNotIntegrated twice and calls neither block; the dispatcher stays registered, with
// the new blocks and no method, for the next call.
//
// One dispatcher lives in VLAPIManager's deviceConfig slot while a method runs, so that it stays
// alive; a new call stops the running method and only the new blocks are called from then on.
// A success or failure is reported once and releases the dispatcher.
//
// Threads: main thread only; the blocks are called there.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Error.h"

class VLDeviceConfig : public std::enable_shared_from_this<VLDeviceConfig> {
public:
    static constexpr long kDefaultTimeout = 120;
    static constexpr const char* kNotIntegrated = "你选的配置方式还没集成！";

    using Success =
        std::function<void(const std::optional<std::string>& deviceID, const std::optional<std::string>& type)>;
    using Failure = std::function<void(const platform::Error& error)>;
    using Types = std::optional<std::vector<nlohmann::json>>;

    static void configWithMode(int32_t mode, const std::optional<std::string>& SSID,
                               const std::optional<std::string>& password, const std::optional<std::string>& companyID,
                               const Types& types, long timeout, Success success, Failure failure);
    // Stops the running method; the dispatcher stays.
    static void stop();
    // stop, then attempDealloc.
    static void stopConfig();
    // Releases the dispatcher and its method.
    static void attempDealloc();
    // The dispatcher in VLAPIManager's slot, if any.
    static std::shared_ptr<VLDeviceConfig> live();

    // The methods' reports.
    void APConfigSuccessWithDeviceID(const std::optional<std::string>& deviceID,
                                     const std::optional<std::string>& type);
    void APConfigFailureWithError(const platform::Error& error);
    void smartLink601SuccessWithDeviceID(const std::optional<std::string>& deviceID, const std::string& type);
    void smartLink601FailureWithError(const platform::Error& error);
    void smartLinkSuccessWithDeviceID(const std::optional<std::string>& deviceID, const std::string& type);
    void smartLinkFailureWithError(const platform::Error& error);
    void airKissConfigSuccessWithDeviceID(const std::optional<std::string>& deviceID, const std::string& type);
    void airKissConfigFailureWithError(const platform::Error& error);

    // The running method object (none when none runs).
    std::shared_ptr<void> configObject() const { return configObject_; }

    VLDeviceConfig();
    ~VLDeviceConfig();

private:
    struct Delegates;
    void start(int32_t mode, const std::optional<std::string>& SSID, const std::optional<std::string>& password,
               const std::optional<std::string>& companyID, const Types& types, long timeout);
    void succeed(const std::optional<std::string>& deviceID, const std::optional<std::string>& type);
    void fail(const platform::Error& error);
    void stopObject();

    std::shared_ptr<void> configObject_;
    std::function<void()> stopConfigObject_;
    Success configSuccess;
    Failure configFailure;
    std::shared_ptr<Delegates> delegates_;
    unsigned long runs_ = 0;
};
