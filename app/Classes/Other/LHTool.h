#pragma once
// Small program-wide tools: the joined Wi-Fi name and three helpers nothing calls.
#include <optional>
#include <string>

namespace LHTool {

// The name of the Wi-Fi network the phone has joined; none when no interface has joined one.
std::optional<std::string> SSID();
void chooseFristViewController();
std::string datetimestamps();
void getDeviceData();

}  // namespace LHTool
