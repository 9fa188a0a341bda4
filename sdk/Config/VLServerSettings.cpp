/*
 * Reads each deployment value from platform::Settings under a settings key and an environment
 * name, falling back to a built-in default. Ports and timeouts pass through two helpers that
 * return the default for anything but plain digits in range. requestTimeoutFor chooses the shorter
 * control timeout by URL path.
 */
#include "sdk/Config/VLServerSettings.h"

#include <algorithm>
#include <string_view>

#include "platform/Settings.h"

namespace VLServerSettings {

namespace {

uint16_t port(const std::string& infoKey, const std::string& envName, uint16_t fallback) {
    auto text = platform::Settings::value(infoKey, envName);
    // Allowing at most five digits keeps stol in range and rejects signs and blanks; "0" or
    // "70000" pass this check and fall back below.
    if (!text || text->empty() || text->size() > 5 || text->find_first_not_of("0123456789") != std::string::npos) {
        return fallback;
    }
    long number = std::stol(*text);
    // Leading zeros pass: "080" reads as 80.
    return number >= 1 && number <= 65535 ? static_cast<uint16_t>(number) : fallback;
}

// A whole number of seconds above 0, else the default.
long seconds(const std::string& infoKey, const std::string& envName, long fallback) {
    auto text = platform::Settings::value(infoKey, envName);
    // Allowing at most six digits keeps the value below a million seconds and keeps stol from
    // overflowing; "0" falls back to the default.
    if (!text || text->empty() || text->find_first_not_of("0123456789") != std::string::npos || text->size() > 6) {
        return fallback;
    }
    long value = std::stol(*text);
    return value > 0 ? value : fallback;
}

}  // namespace

std::string apiHostProduction() {
    // Each host getter passes the settings key, then the environment name, then the default;
    // platform::Settings decides which source wins.
    return platform::Settings::value("VelmoraAPIHostProduction", "VELMORA_API_HOST_PRODUCTION", "api.velmora.com");
}

std::string apiHostTest() {
    return platform::Settings::value("VelmoraAPIHostTest", "VELMORA_API_HOST_TEST", "test.api.velmora.com");
}

std::string pushHostProduction() {
    return platform::Settings::value("VelmoraPushHostProduction", "VELMORA_PUSH_HOST_PRODUCTION", "push.velmora.com");
}

std::string pushHostTest() {
    return platform::Settings::value("VelmoraPushHostTest", "VELMORA_PUSH_HOST_TEST", "test.push.velmora.com");
}

std::string crashHost() {
    return platform::Settings::value("VelmoraCrashHost", "VELMORA_CRASH_HOST", "crash.velmora.com");
}

std::string appStoreHost() {
    return platform::Settings::value("VelmoraAppStoreHost", "VELMORA_APPSTORE_HOST", "itunes.apple.com");
}

std::string caFile() { return platform::Settings::value("VelmoraCAFile", "VELMORA_CA_FILE", ""); }

long requestTimeout() { return seconds("VelmoraRequestTimeout", "VELMORA_REQUEST_TIMEOUT", 60); }

long controlTimeout() {
    // The control timeout is capped by the request timeout: with VELMORA_REQUEST_TIMEOUT set to 5,
    // the control timeout is 5, not 10.
    return std::min(seconds("VelmoraControlTimeout", "VELMORA_CONTROL_TIMEOUT", 10), requestTimeout());
}

long requestTimeoutFor(const std::string& url) {
    // Only what the control screens send after a tap: the device-data query ("/data/control"), a
    // scene or an appliance's control also end in "/control", and may take a request's time.
    constexpr std::string_view kControlScreenPaths[] = {"/sensor/control"};
    std::string_view path(url);
    path = path.substr(0, path.find_first_of("?#"));
    for (auto control : kControlScreenPaths) {
        if (path.ends_with(control)) return controlTimeout();
    }
    return requestTimeout();
}

std::string softAPHost() {
    return platform::Settings::value("VelmoraSoftAPHost", "VELMORA_SOFTAP_HOST", "192.168.1.1");
}

uint16_t softAPPort() { return port("VelmoraSoftAPPort", "VELMORA_SOFTAP_PORT", 2000); }

std::string webHostProduction() {
    return platform::Settings::value("VelmoraWebHostProduction", "VELMORA_WEB_HOST_PRODUCTION", "www.velmora.com");
}

std::string webHostTest() {
    return platform::Settings::value("VelmoraWebHostTest", "VELMORA_WEB_HOST_TEST", "test.www.velmora.com");
}

std::string broadcastHost() {
    return platform::Settings::value("VelmoraBroadcastHost", "VELMORA_BROADCAST_HOST", "255.255.255.255");
}

uint16_t smntPort() { return port("VelmoraSMNTPort", "VELMORA_SMNT_PORT", 4000); }
uint16_t lengthChannelPort() { return port("VelmoraLengthPort", "VELMORA_LENGTH_PORT", 8300); }
uint16_t airKissEchoPort() { return port("VelmoraAirKissEchoPort", "VELMORA_AIRKISS_ECHO_PORT", 10000); }
uint16_t multicastPort() { return port("VelmoraMulticastPort", "VELMORA_MULTICAST_PORT", 8888); }

std::string smartLinkInterface() {
    return platform::Settings::value("VelmoraSmartLinkInterface", "VELMORA_SMARTLINK_INTERFACE", "");
}

std::string smartLinkKey() {
    auto key = platform::Settings::value("VelmoraSmartLinkKey", "VELMORA_SMARTLINK_KEY", "Qvj");
    // A value that is set but empty reads as the default too.
    return key.empty() ? "Qvj" : key;
}

std::optional<std::string> multicastKey() {
    constexpr size_t kKeyBytes = 16;
    auto key = platform::Settings::value("VelmoraMulticastKey", "VELMORA_MULTICAST_KEY");
    // A longer key is cut to its first 16 bytes; a shorter one gives none.
    if (!key || key->size() < kKeyBytes) return std::nullopt;
    return key->substr(0, kKeyBytes);
}

}  // namespace VLServerSettings
