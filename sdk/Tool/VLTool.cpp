/*
 * Reads three facts about the device through the platform layer: the name of the joined Wi-Fi
 * network, a readable model name for the hardware identifier, and the kind of data network. Each
 * function asks the platform afresh on every call and keeps no state besides the constant model
 * table.
 */
#include "sdk/Tool/VLTool.h"

#include <map>

#include "platform/CaptiveNetwork.h"
#include "platform/DeviceIdentity.h"
#include "platform/Reachability.h"

namespace VLTool {

std::optional<std::string> SSID() {
    for (const auto& name : platform::CaptiveNetwork::supportedInterfaces()) {
        auto info = platform::CaptiveNetwork::currentNetworkInfo(name);
        // Interfaces with no information, or with information that is not a non-empty object, are
        // skipped. The first interface that has some decides the result, so one lacking a text
        // "SSID" gives none without the rest being tried.
        if (!info || !info->is_object() || info->empty()) continue;
        auto it = info->find("SSID");
        if (it != info->end() && it->is_string()) return it->get<std::string>();
        return std::nullopt;
    }
    return std::nullopt;
}

std::string getDeviceModel() {
    // Built once on first call and shared by later calls. Lookups match the identifier exactly, so
    // an identifier absent from the table, such as "iPhone10,1", is returned unchanged by the
    // final line.
    static const std::map<std::string, std::string> names = {
        {"iPhone1,1", "iPhone_1G"},
        {"iPhone1,2", "iPhone_3G"},
        {"iPhone2,1", "iPhone_3GS"},
        {"iPhone3,1", "iPhone_4"},
        {"iPhone3,2", "Verizon_iPhone_4"},
        {"iPhone4,1", "iPhone_4S"},
        {"iPhone5,1", "iPhone_5"},
        {"iPhone5,2", "iPhone_5"},
        {"iPhone5,3", "iPhone_5C"},
        {"iPhone5,4", "iPhone_5C"},
        {"iPhone6,1", "iPhone_5S"},
        {"iPhone6,2", "iPhone_5S"},
        {"iPhone7,1", "iPhone_6_P"},
        {"iPhone7,2", "iPhone_6"},
        {"iPhone8,1", "iPhone_6s"},
        {"iPhone8,2", "iPhone_6s_P"},
        {"iPhone9,1", "iPhone_7"},
        {"iPhone9,2", "iPhone_7_P"},
        {"iPod1,1", "iPod_1G"},
        {"iPod2,1", "iPod_2G"},
        {"iPod3,1", "iPod_3G"},
        {"iPod4,1", "iPod_4G"},
        {"iPod5,1", "iPod_5G"},
        {"iPad1,1", "iPad"},
        {"iPad2,1", "iPad_2_WiFi"},
        {"iPad2,2", "iPad_2_GSM"},
        {"iPad2,3", "iPad_2_CDMA"},
        {"iPad2,4", "iPad_2_32nm"},
        {"iPad2,5", "iPad_mini_WiFi"},
        {"iPad2,6", "iPad_mini_GSM"},
        {"iPad2,7", "iPad_mini_CDMA"},
        {"iPad3,1", "iPad_3_WiFi"},
        {"iPad3,2", "iPad_3_CDMA"},
        {"iPad3,3", "iPad_3_4G"},
        {"iPad3,4", "iPad_4_WiFi"},
        {"iPad3,5", "iPad_4_4G"},
        {"iPad3,6", "iPad_4_CDMA"},
        {"iPad4,1", "iPad_Air"},
        {"iPad4,2", "iPad_Air"},
        {"iPad4,3", "iPad_Air"},
        {"iPad5,3", "iPad_Air_2"},
        {"iPad5,4", "iPad_Air_2"},
        {"i386", "Simulator"},
        {"x86_64", "Simulator"},
        {"iPad4,4", "iPad_mini_2"},
        {"iPad4,5", "iPad_mini_2"},
        {"iPad4,6", "iPad_mini_2"},
        {"iPad4,7", "iPad_mini_3"},
        {"iPad4,8", "iPad_mini_3"},
        {"iPad4,9", "iPad_mini_3"},
    };
    std::string machine = platform::DeviceIdentity::current()->machine();
    auto it = names.find(machine);
    return it == names.end() ? machine : it->second;
}

std::string getNetWorkStates() {
    switch (platform::Reachability::dataNetworkType()) {
    case platform::DataNetworkType::None: return "无网络";
    case platform::DataNetworkType::G2: return "2G";
    case platform::DataNetworkType::G3: return "3G";
    case platform::DataNetworkType::G4: return "4G";
    case platform::DataNetworkType::WiFi: return "WIFI";
    }
    // Reached only if the platform reports a kind outside the five cases, which yields an empty
    // text.
    return "";
}

}  // namespace VLTool
