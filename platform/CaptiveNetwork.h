#pragma once
// The joined Wi-Fi network (captive-network calls): the supported interfaces and each one's current
// network information {"SSID": ..., "BSSID": ...}. The system provider reads the wireless
// interfaces; $<prefix>_WIFI_SSID replaces the answer (set and empty means no Wi-Fi joined), and
// $<prefix>_WIFI_SSID_FILE names a file whose first line replaces it at every ask, so that a person
// can join another network while the program runs (no file, or an empty line: no Wi-Fi joined).
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class CaptiveNetworkProvider {
public:
    virtual ~CaptiveNetworkProvider() = default;
    virtual std::vector<std::string> supportedInterfaces() = 0;
    // None (or an empty object) when the interface has joined no network.
    virtual std::optional<nlohmann::json> currentNetworkInfo(const std::string& interfaceName) = 0;
};

class CaptiveNetwork {
public:
    static std::vector<std::string> supportedInterfaces();
    static std::optional<nlohmann::json> currentNetworkInfo(const std::string& interfaceName);

    static void setProvider(std::shared_ptr<CaptiveNetworkProvider> provider);  // none restores the system's
};

// One interface "en0" joined to a network a test chooses; none means not joined.
class FakeCaptiveNetwork : public CaptiveNetworkProvider {
public:
    explicit FakeCaptiveNetwork(std::optional<std::string> ssid = std::nullopt) : ssid_(std::move(ssid)) {}
    std::vector<std::string> supportedInterfaces() override { return {"en0"}; }
    std::optional<nlohmann::json> currentNetworkInfo(const std::string& interfaceName) override;
    void setSSID(std::optional<std::string> ssid);

private:
    std::mutex mutex_;
    std::optional<std::string> ssid_;
};

}  // namespace platform
