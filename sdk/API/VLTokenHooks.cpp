// Where the configuration reaches up the chain. VLAPIManager reads a token it has not cached from
// the token file and starts the single refresh when a token runs out, but it sits below both the
// token store and the pipeline, so these two install the functions it calls when the library
// loads, before any caller can build a request.
#include "sdk/API/VLTokenRefresher.h"
#include "sdk/Account/VLToken.h"
#include "sdk/Config/VLAPIManager.h"

namespace {

[[maybe_unused]] const bool installed = [] {
    VLAPIManager::installTokenHooks(
        []() -> std::optional<VLAPIManager::StoredToken> {
            auto stored = VLToken::loadToken();
            if (!stored) return std::nullopt;
            return VLAPIManager::StoredToken{stored->access_token, stored->expiresTime};
        },
        [] { VLTokenRefresher::refresh(nullptr, nullptr); });
    return true;
}();

}  // namespace
