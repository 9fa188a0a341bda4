#pragma once
// The joined Wi-Fi name, the phone model and the data-network kind.
#include <optional>
#include <string>

namespace VLTool {

std::optional<std::string> SSID();
// The model name for the machine identifier; an identifier not in the table is returned as is.
std::string getDeviceModel();
// "无网络", "2G", "3G", "4G" or "WIFI"; empty when the platform reports no kind.
std::string getNetWorkStates();

}  // namespace VLTool
