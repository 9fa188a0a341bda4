#pragma once
// The app store's public lookup as the program's version check reads it, on the cloud's HTTPS
// origin: GET /lookup?bundleId=<id> answers {"resultCount": n, "results": [...]} with the
// configured published version of the configured program (none when no version is published or
// another program is asked for), and GET /store/<id> is the store page its "trackViewUrl" names.
#include <string>

#include <nlohmann/json.hpp>

#include "localcloud/cloud/CloudConfig.h"

namespace httplib {
class Server;
}  // namespace httplib

namespace localcloud {

// The lookup's reply for `bundleId`.
nlohmann::json storeLookup(const CloudConfig& config, const std::string& bundleId);
// The address of the store page of the configured program.
std::string storePageURL(const CloudConfig& config);
void addStoreRoutes(httplib::Server& server, const CloudConfig& config);

}  // namespace localcloud
