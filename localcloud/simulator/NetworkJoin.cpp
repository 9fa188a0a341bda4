/*
 * Logs each decoded network and starts the join at most once per object.
 */
#include "localcloud/simulator/NetworkJoin.h"

#include <cstdio>

#include "localcloud/common/Hashing.h"
#include "localcloud/common/LogText.h"

namespace localcloud {

NetworkJoin::NetworkJoin(std::string deviceId, bool joined, std::function<void()> join)
    : deviceId_(std::move(deviceId)), joined_(joined), join_(std::move(join)) {}

std::string NetworkJoin::describe(const std::string& deviceId, const std::string& method, const std::string& ssid,
                                  const std::string& password) {
    // The password is logged only as its SHA-256 and byte count; the SSID is logged both as hex
    // and through logText.
    return "aircleaner-sim: " + deviceId + " decoded " + method + " ssid-hex=" + hexBytes(ssid) + " ssid=\"" +
           logText(ssid, ssid.size()) + "\" password-sha256=" + sha256Hex(password) +
           " password-bytes=" + std::to_string(password.size());
}

void NetworkJoin::configured(const std::string& method, const std::string& ssid, const std::string& password) {
    std::printf("%s\n", describe(deviceId_, method, ssid, password).c_str());
    std::fflush(stdout);
    // When constructed with joined true, join_ is never called, and later decodes only log.
    if (joined_) return;
    joined_ = true;
    if (join_) join_();
}

}  // namespace localcloud
