#pragma once
// A device message path: "/<device id>/S<sensor>/<number>/<data>", the topic of every device
// message and the line format of the soft-AP and control exchanges.
#include <optional>
#include <string>
#include <string_view>

namespace localcloud {

struct DevicePath {
    std::string deviceId;
    std::string sensor;  // without the leading "S": "00", "-1", "01"
    std::string number;
    std::string data;  // everything after the fourth "/", line feeds removed

    // nullopt unless the text has the leading "/", a device id and a sensor part that starts with "S".
    static std::optional<DevicePath> parse(std::string_view text);
    std::string toString() const;
};

// Company identifier every device id of this maker starts with.
inline constexpr std::string_view kCompanyId = "105B";
inline constexpr std::size_t kDeviceIdLength = 16;

// A device id as the maker issues them: 16 letters or digits beginning with the company identifier.
bool isDeviceId(std::string_view id);

}  // namespace localcloud
