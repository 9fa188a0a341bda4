#include "sdk/Config/VLServerSettings.h"

#include "platform/Settings.h"

namespace VLServerSettings {

std::string apiHostProduction() {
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

long requestTimeout() {
    constexpr long kDefault = 60;
    auto text = platform::Settings::value("VelmoraRequestTimeout", "VELMORA_REQUEST_TIMEOUT");
    if (!text || text->empty() || text->find_first_not_of("0123456789") != std::string::npos || text->size() > 6) {
        return kDefault;
    }
    long seconds = std::stol(*text);
    return seconds > 0 ? seconds : kDefault;
}

std::string softAPHost() {
    return platform::Settings::value("VelmoraSoftAPHost", "VELMORA_SOFTAP_HOST", "192.168.1.1");
}

uint16_t softAPPort() {
    constexpr uint16_t kDefault = 2000;
    auto text = platform::Settings::value("VelmoraSoftAPPort", "VELMORA_SOFTAP_PORT");
    if (!text || text->empty() || text->size() > 5 || text->find_first_not_of("0123456789") != std::string::npos) {
        return kDefault;
    }
    long port = std::stol(*text);
    return port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : kDefault;
}

}  // namespace VLServerSettings
