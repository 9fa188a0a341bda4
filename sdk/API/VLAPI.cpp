/*
 * Fills the shared VLAPIManager configuration at start-up and passes utility calls to the manager,
 * to VLIOTTool, to the platform identity and to VLTokenRefresher. The company-ID set-up chooses
 * the server from the host's short version string and then calls the explicit form. The overloads
 * without `useLocation` pass true.
 */
#include "sdk/API/VLAPI.h"

#include "platform/Bundle.h"
#include "platform/DeviceIdentity.h"
#include "sdk/API/VLConfigurationHooks.h"
#include "sdk/API/VLIOTTool.h"
#include "sdk/API/VLTokenRefresher.h"
#include "sdk/Account/VLAccount.h"
#include "sdk/Config/VLAPIManager.h"

namespace VLAPI {

namespace {

// Gives false when there is no main bundle, when the key is missing or when its value is not a
// string. Otherwise it tests the last two characters: "2.1_T" gives true, "T" gives false because
// it is shorter than two characters, and "_T" gives true.
bool hostVersionSelectsTestServers() {
    auto bundle = platform::Bundle::main();
    auto version = bundle ? bundle->objectForInfoDictionaryKey("CFBundleShortVersionString") : std::nullopt;
    if (!version || !version->is_string()) return false;
    const auto& text = version->get_ref<const std::string&>();
    return text.size() >= 2 && text.compare(text.size() - 2, 2, "_T") == 0;
}

}  // namespace

void initWithIsFormalServer(bool isFormalServer, const VLText& companyID, const VLText& debugAPPKey,
                            const VLText& debugAPPSecret, const VLText& releaseAPPKey, const VLText& releaseAPPSecret,
                            bool useLocation) {
    // First: choosing the server below may start the version check, and a stored token is read
    // and refreshed through what this wires.
    VLConfigurationHooks::install();
    auto manager = VLAPIManager::shareAPIManager();
    // An absent or empty text is skipped, so a value the manager already holds stays in place.
    auto present = [](const VLText& text) { return text && !text->empty(); };
    if (present(companyID)) manager->setCompanyID(*companyID);
    if (present(debugAPPKey)) manager->setDebugKey(*debugAPPKey);
    if (present(debugAPPSecret)) manager->setDebugSecret(*debugAPPSecret);
    if (present(releaseAPPKey)) manager->setReleaseKey(*releaseAPPKey);
    if (present(releaseAPPSecret)) manager->setReleaseSecret(*releaseAPPSecret);
    // Both flags are stored whatever the texts were.
    manager->setIsConnectFormalServer(isFormalServer);
    manager->setIsUseLocation(useLocation);
    // Refreshes only when a token is already stored; the no-op blocks discard the result.
    if (VLAccount::haveToken()) userRefreshTokenSuccess([] {}, [](const platform::Error&) {});
}

void initWithIsFormalServer(bool isFormalServer, const VLText& companyID, const VLText& debugAPPKey,
                            const VLText& debugAPPSecret, const VLText& releaseAPPKey, const VLText& releaseAPPSecret) {
    // Same set-up with location use on.
    initWithIsFormalServer(isFormalServer, companyID, debugAPPKey, debugAPPSecret, releaseAPPKey, releaseAPPSecret,
                           true);
}

void initWithCompanyID(const VLText& companyID, const VLText& debugAPPKey, const VLText& debugAPPSecret,
                       const VLText& releaseAPPKey, const VLText& releaseAPPSecret, bool useLocation) {
    // Uses the formal server unless the host version ends in "_T".
    initWithIsFormalServer(!hostVersionSelectsTestServers(), companyID, debugAPPKey, debugAPPSecret, releaseAPPKey,
                           releaseAPPSecret, useLocation);
}

void initWithCompanyID(const VLText& companyID, const VLText& debugAPPKey, const VLText& debugAPPSecret,
                       const VLText& releaseAPPKey, const VLText& releaseAPPSecret) {
    initWithCompanyID(companyID, debugAPPKey, debugAPPSecret, releaseAPPKey, releaseAPPSecret, true);
}

void setLanguage(const std::string& language) { VLAPIManager::shareAPIManager()->setLanguage(language); }
void setSuccessHanlder(VLResultBlock handler) {
    VLAPIManager::shareAPIManager()->setSuccessHanlder(std::move(handler));
}
void setFailureHanlder(VLErrorBlock handler) { VLAPIManager::shareAPIManager()->setFailureHanlder(std::move(handler)); }
void setTokenErrorHandler(VLErrorBlock handler) {
    VLAPIManager::shareAPIManager()->setTokenErrorHanlder(std::move(handler));
}

void postWithURL(const std::string& url, const std::optional<VLParameters>& parameters, VLResultBlock success,
                 VLErrorBlock failure) {
    // Absent parameters are sent as an empty VLParameters rather than rejected.
    VLIOTTool::postWithURL(url, parameters.value_or(VLParameters{}), std::move(success), std::move(failure));
}

VLText token() { return VLAPIManager::shareAPIManager()->token(); }
std::string companyID() { return VLAPIManager::shareAPIManager()->companyID(); }
// Returns the platform's vendor identifier for the device.
std::string imei() { return platform::DeviceIdentity::current()->identifierForVendor(); }
platform::Error missRequiredParameter() { return VLIOTTool::missRequiredParameter(); }

void userRefreshTokenSuccess(VLVoidBlock success, VLErrorBlock failure) {
    // The refresher receives both blocks and reports the outcome through them.
    VLTokenRefresher::refresh(std::move(success), std::move(failure));
}

}  // namespace VLAPI
