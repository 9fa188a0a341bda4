#pragma once
// Everything the cloud is told at start; see main.cpp for the options and their defaults.
#include <string>

#include "localcloud/cloud/HttpsListener.h"

namespace localcloud {

struct CloudConfig {
    std::string stateDir;
    std::string host = "127.0.0.1";
    int port = 8443;
    HttpsTransport transport;
    std::string pathPrefix = "/v2.0";
    std::string brokerHost = "127.0.0.1";
    int brokerPort = 1886;
    std::string appKeys;
    int tokenLifetime = 7200;
    int refreshWindow = 30 * 24 * 3600;
    int smsInterval = 60;
    int smsLifetime = 600;
    int smsAttempts = 5;
    bool testEndpoints = false;
    std::string weatherCity = "深圳";
    std::string weatherCityCode = "Shenzhen";
    std::string weatherText = "晴";
    std::string weatherTemperature = "26";
    std::string connectpreFirst = "1";
    std::string connectpreSecond = "1";
    // The app store's lookup and the periphery services (StoreLookup.cpp, PeripheryApi.cpp).
    std::string storeVersion;  // empty: nothing published
    std::string storeBundleId = "com.tolvane.aircleaner";
    std::string storeReleaseNotes = "Faster start-up and a smoother fan control.";
    std::string marketText = "This week: replacement filters 20% off.";
};

}  // namespace localcloud
