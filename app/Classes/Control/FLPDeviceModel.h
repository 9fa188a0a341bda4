#pragma once
// A plain device record of the control area; no screen of this version fills it.
#include <cstdint>
#include <optional>
#include <string>

struct FLPDeviceModel {
    std::optional<std::string> about;
    std::optional<std::string> deviceId;
    int64_t online = 0;
    std::optional<std::string> title;
    int64_t type = 0;
    int64_t companyId = 0;
    int64_t USBOnOff = 0;
    int64_t JACKOnOff = 0;
    int64_t RELAYOnOff = 0;
};
