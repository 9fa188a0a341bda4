#include "sdk/Config/VLAPIManager.h"

#include <cstdio>
#include <ctime>
#include <tuple>
#include <utility>

#include "platform/Clock.h"
#include "platform/Locale.h"
#include "sdk/Config/VLServerSettings.h"

namespace {

// Below this many seconds of remaining validity a request starts a refresh beside itself.
constexpr double kRefreshMargin = 600.0;

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

struct TokenHooks {
    // Installed by the SDK's start-up and read from any thread that builds a request.
    std::mutex mutex;
    VLAPIManager::StoredTokenReader reader;
    VLAPIManager::TokenRefreshStarter starter;
    // Read by whichever thread switches the server.
    VLAPIManager::VersionCheckStarter versionCheck;
};

TokenHooks& tokenHooks() {
    static auto* hooks = new TokenHooks();  // never destroyed: requests may still run during exit
    return *hooks;
}

}  // namespace

void VLAPIManager::installTokenHooks(StoredTokenReader reader, TokenRefreshStarter starter) {
    std::lock_guard lock(tokenHooks().mutex);
    tokenHooks().reader = std::move(reader);
    tokenHooks().starter = std::move(starter);
}

void VLAPIManager::installVersionCheck(VersionCheckStarter starter) {
    std::lock_guard lock(tokenHooks().mutex);
    tokenHooks().versionCheck = std::move(starter);
}

std::optional<VLAPIManager::StoredToken> VLAPIManager::readStoredToken() {
    StoredTokenReader reader;
    {
        std::lock_guard lock(tokenHooks().mutex);
        reader = tokenHooks().reader;
    }
    return reader ? reader() : std::nullopt;
}

void VLAPIManager::startTokenRefresh() {
    // A refresh may be the first thing a caller asks of the SDK (VLAccount::refreshToken): the
    // first use wires the starter.
    shareAPIManager();
    TokenRefreshStarter starter;
    {
        std::lock_guard lock(tokenHooks().mutex);
        starter = tokenHooks().starter;
    }
    if (starter) starter();
}

std::shared_ptr<VLAPIManager> VLAPIManager::instance() {
    // Never destroyed: the push channel and request workers may still read it during exit.
    static auto* instance = new std::shared_ptr<VLAPIManager>(new VLAPIManager());
    return *instance;
}

std::string VLAPIManager::defaultLanguage(const std::vector<std::string>& preferredLanguages) {
    std::string first = preferredLanguages.empty() ? "" : preferredLanguages.front();
    return startsWith(first, "zh-Hans") || startsWith(first, "zh-Hant") ? "zh-CN" : "en-US";
}

VLAPIManager::VLAPIManager() : language_(defaultLanguage(platform::Locale::preferredLanguages())) {}

void VLAPIManager::loadStoredToken() {
    // The file is read outside the lock; a value set meanwhile wins.
    auto stored = readStoredToken();
    if (!stored) return;
    std::lock_guard lock(mutex_);
    if (!token_) token_ = stored->token;
    if (!expiresTime_) expiresTime_ = stored->expiresTime;
}

std::optional<std::string> VLAPIManager::token() {
    {
        std::lock_guard lock(mutex_);
        if (token_) return token_;
    }
    loadStoredToken();
    std::lock_guard lock(mutex_);
    return token_;
}

void VLAPIManager::setToken(std::optional<std::string> token) {
    std::lock_guard lock(mutex_);
    // Removed, or replaced by a sign-in without a sign-out: the next refresh is for a new token.
    if (!token || token != token_) refreshedWithoutExpiry_ = false;
    token_ = std::move(token);
}

void VLAPIManager::setSignedInToken(std::optional<std::string> token, std::optional<Date> expiresTime) {
    std::lock_guard lock(mutex_);
    // Whatever its text: a cloud may hand a new sign-in the token it already holds, and that
    // sign-in's refresh is still to come. One lock with the token and expiry, so a request between
    // them never pairs the new token with the last one's expiry or flag.
    refreshedWithoutExpiry_ = false;
    token_ = std::move(token);
    expiresTime_ = expiresTime;
}

void VLAPIManager::setRefreshedToken(std::optional<std::string> token, std::optional<Date> expiresTime) {
    std::lock_guard lock(mutex_);
    // A refresh that brings no lifetime either must not start the next one: the flag stays.
    if (!token || expiresTime) refreshedWithoutExpiry_ = false;
    token_ = std::move(token);
    expiresTime_ = expiresTime;
}

std::optional<VLAPIManager::Date> VLAPIManager::expiresTime() {
    {
        std::lock_guard lock(mutex_);
        if (expiresTime_) return expiresTime_;
    }
    loadStoredToken();
    std::lock_guard lock(mutex_);
    return expiresTime_;
}

void VLAPIManager::setExpiresTime(std::optional<Date> expiresTime) {
    std::lock_guard lock(mutex_);
    if (expiresTime) refreshedWithoutExpiry_ = false;
    expiresTime_ = expiresTime;
}

#define VL_PROPERTY(Type, getter, setter, field) \
    Type VLAPIManager::getter() const {          \
        std::lock_guard lock(mutex_);            \
        return field;                            \
    }                                            \
    void VLAPIManager::setter(Type value) {      \
        std::lock_guard lock(mutex_);            \
        field = std::move(value);                \
    }

VL_PROPERTY(VLResultBlock, successHanlder, setSuccessHanlder, successHanlder_)
VL_PROPERTY(VLErrorBlock, failureHanlder, setFailureHanlder, failureHanlder_)
VL_PROPERTY(VLErrorBlock, tokenErrorHanlder, setTokenErrorHanlder, tokenErrorHanlder_)
VL_PROPERTY(bool, isShowLog, setIsShowLog, isShowLog_)
VL_PROPERTY(bool, isNode, setIsNode, isNode_)
VL_PROPERTY(std::shared_ptr<void>, deviceConfig, setDeviceConfig, deviceConfig_)
#undef VL_PROPERTY

#define VL_TEXT_PROPERTY(getter, setter, field)           \
    std::string VLAPIManager::getter() const {            \
        std::lock_guard lock(mutex_);                     \
        return field;                                     \
    }                                                     \
    void VLAPIManager::setter(const std::string& value) { \
        std::lock_guard lock(mutex_);                     \
        field = value;                                    \
    }

VL_TEXT_PROPERTY(companyID, setCompanyID, companyID_)
VL_TEXT_PROPERTY(format, setFormat, format_)
VL_TEXT_PROPERTY(language, setLanguage, language_)
VL_TEXT_PROPERTY(debugKey, setDebugKey, debugKey_)
VL_TEXT_PROPERTY(debugSecret, setDebugSecret, debugSecret_)
VL_TEXT_PROPERTY(releaseKey, setReleaseKey, releaseKey_)
VL_TEXT_PROPERTY(releaseSecret, setReleaseSecret, releaseSecret_)
VL_TEXT_PROPERTY(location, setLocation, location_)
#undef VL_TEXT_PROPERTY

bool VLAPIManager::isConnectFormalServer() const {
    std::lock_guard lock(mutex_);
    return isConnectFormalServer_;
}

void VLAPIManager::setIsConnectFormalServer(bool formal) {
    {
        std::lock_guard lock(mutex_);
        isConnectFormalServer_ = formal;
    }
    if (!formal) return;
    VersionCheckStarter check;
    {
        std::lock_guard lock(tokenHooks().mutex);
        check = tokenHooks().versionCheck;
    }
    if (check) check();
}

bool VLAPIManager::isUseLocation() const {
    std::lock_guard lock(mutex_);
    return isUseLocation_;
}

void VLAPIManager::setIsUseLocation(bool use) {
    std::shared_ptr<platform::LocationManager> manager;
    {
        std::lock_guard lock(mutex_);
        isUseLocation_ = use;
        if (!use) return;
        manager = platform::LocationManager::make();
        locationManager_ = manager;
    }
    manager->delegate = weak_from_this();
    manager->desiredAccuracy = -1;
    manager->distanceFilter = 0.5;
    manager->requestWhenInUseAuthorization();
    manager->startUpdatingLocation();
}

std::shared_ptr<platform::LocationManager> VLAPIManager::locationManager() const {
    std::lock_guard lock(mutex_);
    return locationManager_;
}

std::string VLAPIManager::baseURL() const {
    bool formal = isConnectFormalServer();
    return "https://" + (formal ? VLServerSettings::apiHostProduction() : VLServerSettings::apiHostTest()) + "/v2.0";
}

std::string VLAPIManager::appKey() const {
    std::lock_guard lock(mutex_);
    return isConnectFormalServer_ ? releaseKey_ : debugKey_;
}

std::string VLAPIManager::appSecret() const {
    std::lock_guard lock(mutex_);
    return isConnectFormalServer_ ? releaseSecret_ : debugSecret_;
}

std::string VLAPIManager::mqttPushURL() const {
    return isConnectFormalServer() ? VLServerSettings::pushHostProduction() : VLServerSettings::pushHostTest();
}

bool VLAPIManager::checkToken() {
    auto expiry = expiresTime();
    if (!expiry) {
        // A token of unknown lifetime is refreshed once, not beside every request: the refresh may
        // bring its lifetime, and a token that has run out is answered with "10003", which starts
        // a refresh of its own.
        {
            std::lock_guard lock(mutex_);
            if (refreshedWithoutExpiry_) return true;
            refreshedWithoutExpiry_ = true;
        }
        startTokenRefresh();
        return true;
    }
    double remaining = std::chrono::duration<double>(*expiry - platform::Clock::wallNow()).count();
    if (remaining < kRefreshMargin) startTokenRefresh();
    return true;
}

bool VLAPIManager::isToday(const std::optional<Date>& date) const {
    if (!date) return false;
    auto day = [](Date when) {
        std::time_t t = std::chrono::system_clock::to_time_t(when);
        std::tm tm{};
        localtime_r(&t, &tm);
        return std::tuple(tm.tm_year, tm.tm_mon, tm.tm_mday);
    };
    return day(*date) == day(platform::Clock::wallNow());
}

void VLAPIManager::locationManagerDidUpdateLocations(const std::shared_ptr<platform::LocationManager>& manager,
                                                     const std::vector<platform::Location>& locations) {
    if (manager) manager->stopUpdatingLocation();
    if (locations.empty()) return;
    std::weak_ptr<VLAPIManager> weak = weak_from_this();
    platform::Geocoder::reverseGeocodeLocation(
        locations.back(),
        [weak](const std::vector<platform::Placemark>& placemarks, const std::optional<platform::Error>& error) {
            auto self = weak.lock();
            if (!self || error || placemarks.empty()) return;
            char text[64];
            std::snprintf(text, sizeof text, "%f,%f", placemarks.front().location.latitude,
                          placemarks.front().location.longitude);
            self->setLocation(text);
        });
}
