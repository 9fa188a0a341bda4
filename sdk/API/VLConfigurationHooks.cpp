#include "sdk/API/VLConfigurationHooks.h"

#include <mutex>

#include "sdk/API/VLNetworking+Token.h"
#include "sdk/API/VLTokenRefresher.h"
#include "sdk/Account/VLToken.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Tool/VLNetworking.h"
#include "sdk/Tool/VLVersionCheck.h"

namespace VLConfigurationHooks {

void install() {
    VLAPIManager::installTokenHooks(
        []() -> std::optional<VLAPIManager::StoredToken> {
            auto stored = VLToken::loadToken();
            if (!stored) return std::nullopt;
            return VLAPIManager::StoredToken{stored->access_token, stored->expiresTime};
        },
        [] { VLTokenRefresher::refresh(nullptr, nullptr); });
    VLAPIManager::installVersionCheck([] { VLVersionCheck::checkAppVersionAndShowAlertViewResult(nullptr); });
    VLNetworking::setReplyObserver(VLNetworking::checkReplyFromAPI);
}

}  // namespace VLConfigurationHooks

// Defined here, beside what it wires, rather than with the configuration's other members: whoever
// uses the configuration first, the program's start-up or a caller before it, finds the token file
// read, the refresh, the version check and the "10003" check wired. Once is enough: installing
// again (the start-up does) puts the same functions in place.
std::shared_ptr<VLAPIManager> VLAPIManager::shareAPIManager() {
    static std::once_flag wired;
    std::call_once(wired, VLConfigurationHooks::install);
    return instance();
}
