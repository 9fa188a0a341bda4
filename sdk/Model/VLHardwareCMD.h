#pragma once
// A device message path "/<device id>/S<sensor id>/<number>/<data>" (a push topic, or a line of the
// LAN link) read into its fields.
#include <optional>
#include <string>
#include <string_view>

class VLHardwareCMD {
public:
    std::optional<std::string> deviceID;
    std::optional<std::string> sensorID;
    std::optional<std::string> data;

    VLHardwareCMD() = default;
    // A path of fewer than five "/"-separated parts, or with an empty device or sensor part, leaves
    // all three fields nil. Otherwise the sensor loses every "S" and the data every line feed;
    // parts after the data (a "/" inside the data) are dropped.
    explicit VLHardwareCMD(std::string_view path);

    // "/<device id>/S<sensor id>/1/<data>", the form the constructor reads; nil when a field is nil.
    std::optional<std::string> toSting() const;
};
