#include "sdk/API/VLConfigurationHooks.h"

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
