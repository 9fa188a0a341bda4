/*
 * Each host is read from platform::Settings under an Info key and an environment-style name,
 * falling back to the built-in default when neither is set. These functions keep no copy, so each
 * call reads the setting again.
 */
#include "sdk/Tool/VLServerSettings.h"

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

// An empty default means no CA file is configured; the networking layer passes whatever this
// returns as the transfer's CA file.
std::string caFile() { return platform::Settings::value("VelmoraCAFile", "VELMORA_CA_FILE", ""); }

}  // namespace VLServerSettings
