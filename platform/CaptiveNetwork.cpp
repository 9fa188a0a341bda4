/*
 * Answers the captive-network calls through a replaceable provider: CaptiveNetwork's static calls
 * forward to whatever the slot holds, and setProvider replaces it. The system provider first asks
 * chosenNetwork(). When that has an answer, it reports the single interface "wlan0" and that
 * network with a fixed BSSID. Otherwise it lists the interfaces that have a "wireless" entry under
 * /sys/class/net, and reads each one's ESSID and access-point address with wireless-extension
 * ioctls. FakeCaptiveNetwork gives tests one interface whose SSID is guarded by a mutex.
 */
#include "platform/CaptiveNetwork.h"

#include "platform/ProgramIdentity.h"
#include "platform/ProviderSlot.h"

#include <linux/wireless.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace platform {

namespace {

// The joined network a person chose in place of the real one: the first line of the file named by
// <prefix>_WIFI_SSID_FILE, read at each ask so that it can change while the program runs (a
// missing or empty file: no Wi-Fi joined), else <prefix>_WIFI_SSID. None: ask the interfaces.
std::optional<std::optional<std::string>> chosenNetwork() {
    // The outer optional says whether a choice was made at all; the inner one says whether a
    // network is joined. A named, non-empty file wins over the variable, and an unreadable file
    // counts as not joined.
    if (auto file = ProgramIdentity::environment("WIFI_SSID_FILE"); file && !file->empty()) {
        std::ifstream in(*file);
        std::string line;
        if (!in || !std::getline(in, line)) return std::optional<std::string>();
        // Drops a trailing carriage return, so a file saved with CRLF endings gives "Home" rather
        // than "Home\r".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line.empty() ? std::optional<std::string>() : std::optional<std::string>(line);
    }
    // An empty variable is still a choice and means not joined. Only an unset variable falls
    // through to the interfaces.
    if (auto ssid = ProgramIdentity::environment("WIFI_SSID")) {
        return ssid->empty() ? std::optional<std::string>() : std::optional<std::string>(*ssid);
    }
    return std::nullopt;
}

// Reads the joined network of the wireless interfaces through the kernel's wireless extensions
// (cfg80211 offers them for every modern driver).
class SystemCaptiveNetwork : public CaptiveNetworkProvider {
public:
    std::vector<std::string> supportedInterfaces() override {
        // Under a chosen network the machine's interfaces are not scanned, and currentNetworkInfo
        // gives the same answer for any name.
        if (chosenNetwork()) return {"wlan0"};
        std::vector<std::string> names;
        std::error_code ec;
        // Errors go into ec, so a missing /sys/class/net yields an empty list instead of throwing.
        // The sort gives a stable order.
        for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec)) {
            if (std::filesystem::exists(entry.path() / "wireless", ec))
                names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::optional<nlohmann::json> currentNetworkInfo(const std::string& interfaceName) override {
        if (auto chosen = chosenNetwork()) {
            // A choice of "not joined" returns none; it does not fall back to the interfaces.
            if (!*chosen) return std::nullopt;
            return nlohmann::json{{"SSID", **chosen}, {"BSSID", "00:00:00:00:00:00"}};
        }
        // The datagram socket serves only as the handle the wireless ioctls need.
        int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) return std::nullopt;
        iwreq req{};
        // Copying at most IFNAMSIZ - 1 bytes leaves the zeroed last byte as the terminator, even
        // for a long name.
        std::strncpy(req.ifr_name, interfaceName.c_str(), IFNAMSIZ - 1);
        // One byte more than the maximum keeps the name terminated. The kernel is told the
        // capacity in length and reports the real size back there.
        char essid[IW_ESSID_MAX_SIZE + 1] = {};
        req.u.essid.pointer = essid;
        req.u.essid.length = IW_ESSID_MAX_SIZE;
        bool ok = ::ioctl(fd, SIOCGIWESSID, &req) == 0;
        std::string bssid;
        iwreq ap{};
        std::strncpy(ap.ifr_name, interfaceName.c_str(), IFNAMSIZ - 1);
        // The access-point query is separate: if it fails, the BSSID stays empty and the SSID can
        // still be reported.
        if (::ioctl(fd, SIOCGIWAP, &ap) == 0) {
            const unsigned char* m = reinterpret_cast<const unsigned char*>(ap.u.ap_addr.sa_data);
            char buf[18];
            std::snprintf(buf, sizeof buf, "%x:%x:%x:%x:%x:%x", m[0], m[1], m[2], m[3], m[4], m[5]);
            bssid = buf;
        }
        ::close(fd);
        // An interface that is not associated answers with length 0. The copy below also clamps
        // the length to the buffer.
        if (!ok || req.u.essid.length == 0) return std::nullopt;
        std::string name(essid, std::min<size_t>(req.u.essid.length, IW_ESSID_MAX_SIZE));
        return nlohmann::json{{"SSID", name}, {"BSSID", bssid}};
    }
};

// Created on first use and never deleted, so the slot outlives other static objects that may still
// call into it.
ProviderSlot<CaptiveNetworkProvider, SystemCaptiveNetwork>& slot() {
    static auto* s = new ProviderSlot<CaptiveNetworkProvider, SystemCaptiveNetwork>();
    return *s;
}

std::shared_ptr<CaptiveNetworkProvider> provider() { return slot().get(); }

}  // namespace

std::vector<std::string> CaptiveNetwork::supportedInterfaces() { return provider()->supportedInterfaces(); }

std::optional<nlohmann::json> CaptiveNetwork::currentNetworkInfo(const std::string& interfaceName) {
    return provider()->currentNetworkInfo(interfaceName);
}

void CaptiveNetwork::setProvider(std::shared_ptr<CaptiveNetworkProvider> p) { slot().set(std::move(p)); }

// Only "en0" has a network; any other name, or no SSID, gives none. The lock pairs with setSSID,
// so a test can change the network from another thread.
std::optional<nlohmann::json> FakeCaptiveNetwork::currentNetworkInfo(const std::string& interfaceName) {
    std::lock_guard lock(mutex_);
    if (interfaceName != "en0" || !ssid_) return std::nullopt;
    return nlohmann::json{{"SSID", *ssid_}, {"BSSID", "a0:b1:c2:d3:e4:f5"}};
}

void FakeCaptiveNetwork::setSSID(std::optional<std::string> ssid) {
    std::lock_guard lock(mutex_);
    ssid_ = std::move(ssid);
}

}  // namespace platform
