#pragma once
// Small program-wide tools: the joined Wi-Fi name, the home network rule, and three helpers nothing
// calls.
#include <optional>
#include <string>

namespace LHTool {

// The name of the Wi-Fi network the phone has joined; none when no interface has joined one.
std::optional<std::string> SSID();
// A joined network whose name begins with this is a device's own access point, waiting to be set up.
inline constexpr const char* kDeviceAccessPointPrefix = "TOLVANE_";
// Remembers the joined Wi-Fi as the home network that the add-device screens offer and send to a
// new device. No network joined, or a device's own access point (which a device can never join as
// its home network), leaves the one remembered as it was.
void rememberHomeNetwork();
void chooseFristViewController();
std::string datetimestamps();
void getDeviceData();

}  // namespace LHTool
