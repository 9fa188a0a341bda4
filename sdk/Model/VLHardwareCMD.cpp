#include "sdk/Model/VLHardwareCMD.h"

#include "sdk/Model/VLTextComponents.h"

namespace {
constexpr size_t kFields = 5;
}  // namespace

VLHardwareCMD::VLHardwareCMD(std::string_view path) {
    auto parts = VLTextComponents::split(path, '/');
    // A topic is outside input: a short one, or one without a device or a sensor ("//S01/1/1",
    // "////"), is refused as a whole rather than read in part.
    if (parts.size() < kFields) return;
    auto sensor = VLTextComponents::removing(parts[2], 'S');
    if (parts[1].empty() || sensor.empty()) return;
    deviceID = parts[1];
    sensorID = std::move(sensor);
    data = VLTextComponents::removing(parts[4], '\n');
}

std::optional<std::string> VLHardwareCMD::toSting() const {
    if (!deviceID || !sensorID || !data) return std::nullopt;
    return "/" + *deviceID + "/S" + *sensorID + "/1/" + *data;
}
