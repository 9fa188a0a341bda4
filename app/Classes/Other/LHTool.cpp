#include "app/Classes/Other/LHTool.h"

#include "platform/CaptiveNetwork.h"
#include "sdk/Tool/VLMqtt.h"

namespace LHTool {

std::optional<std::string> SSID() {
    for (const auto& name : platform::CaptiveNetwork::supportedInterfaces()) {
        auto info = platform::CaptiveNetwork::currentNetworkInfo(name);
        if (!info || !info->is_object() || info->empty()) continue;
        auto ssid = info->find("SSID");
        if (ssid != info->end() && ssid->is_string()) return ssid->get<std::string>();
        return std::nullopt;
    }
    return std::nullopt;
}

void chooseFristViewController() { VLMqtt::connect(); }

std::string datetimestamps() { return "eee"; }

void getDeviceData() {}

}  // namespace LHTool
