#include "app/Classes/Other/LHTool.h"

#include "sdk/Tool/VLDatabase.h"
#include "sdk/Tool/VLMqtt.h"
#include "sdk/Tool/VLTool.h"

namespace LHTool {

// The SDK reads the joined network the same way: the first interface that answers.
std::optional<std::string> SSID() { return VLTool::SSID(); }

void rememberHomeNetwork() {
    auto ssid = SSID();
    if (!ssid || ssid->empty() || ssid->starts_with(kDeviceAccessPointPrefix)) return;
    VLDatabase::setDefaultSSID(*ssid);
}

void chooseFristViewController() { VLMqtt::connect(); }

std::string datetimestamps() { return "eee"; }

void getDeviceData() {}

}  // namespace LHTool
