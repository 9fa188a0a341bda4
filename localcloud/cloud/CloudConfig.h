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
};

}  // namespace localcloud
