#pragma once
// The last online event the device list heard: which device, and the state it reported.
#include <optional>
#include <string>

class DeviceListmodel {
public:
    std::optional<std::string> titleName;
    bool isOnline = false;
};
