#pragma once
// The SDK's one configuration object: keys, server choice, request texts, log switches, the cached
// token and the global handlers. Every property is read and written under one lock because the
// push channel and the request workers read it from their own threads.
//
// Configuration is the bottom of the SDK's chain: it reads no file and sends no request. The three
// things it does on behalf of upper units, reading the token file for a token not cached yet,
// starting the single token refresh and starting the app-store version check, run through
// functions installed from above (installTokenHooks, installVersionCheck) by VLConfigurationHooks.
// They are installed on the configuration's first use: shareAPIManager() is defined with them
// (sdk/API/VLConfigurationHooks.cpp) and wires them before it hands out the object, so a caller
// that uses the SDK before its start-up (VLAPI::initWithIsFormalServer) finds them working too.
// Nothing is installed while the library loads.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/LocationManager.h"
#include "sdk/Model/VLResult.h"

class VLAPIManager : public platform::LocationManagerDelegate, public std::enable_shared_from_this<VLAPIManager> {
public:
    using Date = std::chrono::system_clock::time_point;

    // The one object. Its first use wires the configuration to the units above it (see above).
    static std::shared_ptr<VLAPIManager> shareAPIManager();
    // The request language for the user's preferred languages: "zh-CN" for simplified or
    // traditional Chinese first, else "en-US".
    static std::string defaultLanguage(const std::vector<std::string>& preferredLanguages);

    // What the token file holds for the configuration; none when there is no token file.
    struct StoredToken {
        std::optional<std::string> token;
        std::optional<Date> expiresTime;
    };
    using StoredTokenReader = std::function<std::optional<StoredToken>()>;
    using TokenRefreshStarter = std::function<void()>;
    // Installed on the configuration's first use and by the SDK's start-up.
    static void installTokenHooks(StoredTokenReader reader, TokenRefreshStarter starter);
    // Starts the single token refresh without waiting for it; a refresh asked for before anything
    // else of the configuration was used wires it first.
    static void startTokenRefresh();
    // The app-store version check that choosing the production server starts, installed on the
    // configuration's first use and by the SDK's start-up.
    using VersionCheckStarter = std::function<void()>;
    static void installVersionCheck(VersionCheckStarter starter);

    // Cached access token; when none is cached it is read from the token file at each use. A token
    // set other than the held one may be refreshed once again when its lifetime is unknown.
    std::optional<std::string> token();
    void setToken(std::optional<std::string> token);
    std::optional<Date> expiresTime();
    void setExpiresTime(std::optional<Date> expiresTime);
    // Holds a sign-in's token and expiry (VLToken::saveAsHeldToken). Every sign-in is a new one, even
    // when the cloud hands it the token already held (the one the last refresh brought, say): a
    // lifetime still unknown starts one refresh again.
    void setSignedInToken(std::optional<std::string> token, std::optional<Date> expiresTime);
    // Holds the token and expiry a refresh brought in place of the token it refreshed. They go on
    // the same sign-in, so a lifetime still unknown starts no further refresh.
    void setRefreshedToken(std::optional<std::string> token, std::optional<Date> expiresTime);

    VLResultBlock successHanlder() const;
    void setSuccessHanlder(VLResultBlock handler);
    VLErrorBlock failureHanlder() const;
    void setFailureHanlder(VLErrorBlock handler);
    VLErrorBlock tokenErrorHanlder() const;
    void setTokenErrorHanlder(VLErrorBlock handler);

    bool isConnectFormalServer() const;
    // YES also starts the app-store version check.
    void setIsConnectFormalServer(bool formal);
    bool isShowLog() const;
    void setIsShowLog(bool show);
    std::string companyID() const;
    void setCompanyID(const std::string& companyID);
    std::string format() const;
    void setFormat(const std::string& format);
    std::string language() const;
    void setLanguage(const std::string& language);
    std::string debugKey() const;
    void setDebugKey(const std::string& key);
    std::string debugSecret() const;
    void setDebugSecret(const std::string& secret);
    std::string releaseKey() const;
    void setReleaseKey(const std::string& key);
    std::string releaseSecret() const;
    void setReleaseSecret(const std::string& secret);
    std::string location() const;
    void setLocation(const std::string& location);
    // The running Wi-Fi provisioning object, held here so that it stays alive.
    std::shared_ptr<void> deviceConfig() const;
    void setDeviceConfig(std::shared_ptr<void> deviceConfig);
    bool isNode() const;
    void setIsNode(bool node);
    bool isUseLocation() const;
    // YES creates a new location manager and starts updates; NO stops nothing.
    void setIsUseLocation(bool use);
    std::shared_ptr<platform::LocationManager> locationManager() const;

    // Derived at each read from the server choice and the stored keys.
    std::string baseURL() const;
    std::string appKey() const;
    std::string appSecret() const;
    // Bare host name of the push broker.
    std::string mqttPushURL() const;

    // Starts a token refresh beside the caller when less than 600 s of validity remain; the token of
    // a sign-in without a known expiry starts one refresh, until an expiry is known, the token is
    // removed or another sign-in stores its token. Always true.
    bool checkToken();
    bool isToday(const std::optional<Date>& date) const;

    void locationManagerDidUpdateLocations(const std::shared_ptr<platform::LocationManager>& manager,
                                           const std::vector<platform::Location>& locations) override;

    VLAPIManager(const VLAPIManager&) = delete;
    VLAPIManager& operator=(const VLAPIManager&) = delete;

private:
    VLAPIManager();
    // The object itself, made on first use; handed out only by shareAPIManager(), which wires first.
    static std::shared_ptr<VLAPIManager> instance();
    // Fills the token and expiry that are not cached yet from the token file.
    void loadStoredToken();
    static std::optional<StoredToken> readStoredToken();

    // Guards every field below: requests are built on any thread and the push channel reads the
    // token and company identifier from its own queue, while replies write on the main queue.
    mutable std::mutex mutex_;
    std::optional<std::string> token_;
    std::optional<Date> expiresTime_;
    // A refresh was started for the current sign-in's token without a known expiry.
    bool refreshedWithoutExpiry_ = false;
    VLResultBlock successHanlder_;
    VLErrorBlock failureHanlder_;
    VLErrorBlock tokenErrorHanlder_;
    bool isConnectFormalServer_ = false;
    bool isShowLog_ = false;
    std::string companyID_;
    std::string format_ = "json";
    std::string language_;
    std::string debugKey_;
    std::string debugSecret_;
    std::string releaseKey_;
    std::string releaseSecret_;
    std::string location_;
    std::shared_ptr<void> deviceConfig_;
    bool isNode_ = false;
    bool isUseLocation_ = false;
    std::shared_ptr<platform::LocationManager> locationManager_;
};
