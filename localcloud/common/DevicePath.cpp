/*
 * Splits a device message path into its device id, sensor, number and data fields, and joins them
 * back together. It also checks that a device id has the right length, starts with the company
 * prefix and holds only letters and digits.
 */
#include "localcloud/common/DevicePath.h"

#include <cctype>

namespace localcloud {

std::optional<DevicePath> DevicePath::parse(std::string_view text) {
    if (text.empty() || text.front() != '/') return std::nullopt;
    std::string_view rest = text.substr(1);
    std::string_view parts[3];
    // Takes three slash-terminated segments. For example, "/abc/S00/7/on\n" gives "abc", "S00" and
    // "7", and leaves "on\n". Any missing slash yields nullopt.
    for (auto& part : parts) {
        auto slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        part = rest.substr(0, slash);
        rest = rest.substr(slash + 1);
    }
    // The sensor must be "S" plus at least one character, so "S" alone is rejected. The number
    // segment is never checked and may be empty.
    if (parts[0].empty() || parts[1].size() < 2 || parts[1].front() != 'S') return std::nullopt;
    DevicePath path;
    path.deviceId = std::string(parts[0]);
    path.sensor = std::string(parts[1].substr(1));
    path.number = std::string(parts[2]);
    // Further slashes stay in data; only CR and LF are dropped.
    for (char c : rest) {
        if (c != '\n' && c != '\r') path.data.push_back(c);
    }
    return path;
}

std::string DevicePath::toString() const { return "/" + deviceId + "/S" + sensor + "/" + number + "/" + data; }

bool isDeviceId(std::string_view id) {
    if (id.size() != kDeviceIdLength || id.substr(0, kCompanyId.size()) != kCompanyId) return false;
    for (char c : id) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace localcloud
