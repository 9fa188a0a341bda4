/*
 * Builds the app store's version lookup reply from the configuration and registers two GET routes
 * on the HTTPS server: the lookup itself, and a store page at the address storePageURL gives. Both
 * publish only when a version is configured and the requested bundle id matches.
 */
#include "localcloud/cloud/StoreLookup.h"

#include <httplib.h>

namespace localcloud {

namespace {

// Replaces &, <, > and " with entities so configured text cannot open a tag in the store page;
// every other byte is copied unchanged.
std::string htmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

std::string storePageURL(const CloudConfig& config) {
    return "https://" + config.host + ":" + std::to_string(config.port) + "/store/" + config.storeBundleId;
}

nlohmann::json storeLookup(const CloudConfig& config, const std::string& bundleId) {
    nlohmann::json results = nlohmann::json::array();
    // An empty version publishes nothing, so even the configured bundle id gets
    // {"resultCount":0,"results":[]}.
    if (!config.storeVersion.empty() && bundleId == config.storeBundleId) {
        results.push_back({{"bundleId", config.storeBundleId},
                           {"version", config.storeVersion},
                           {"releaseNotes", config.storeReleaseNotes},
                           {"trackViewUrl", storePageURL(config)},
                           {"trackName", "Tolvane"}});
    }
    return {{"resultCount", results.size()}, {"results", results}};
}

void addStoreRoutes(httplib::Server& server, const CloudConfig& config) {
    // Each handler captures its own copy of config, so the routes do not depend on the caller's
    // object staying alive.
    server.Get("/lookup", [config](const httplib::Request& req, httplib::Response& res) {
        res.set_content(storeLookup(config, req.get_param_value("bundleId")).dump(), "application/json;charset=UTF-8");
    });
    server.Get("/store/(.+)", [config](const httplib::Request& req, httplib::Response& res) {
        // matches[1] is the path text after /store/.
        if (req.matches[1] != config.storeBundleId || config.storeVersion.empty()) {
            res.set_content("Nothing of that name is published.\n", "text/plain;charset=UTF-8");
            return;
        }
        res.set_content("<!doctype html><title>Tolvane " + htmlEscaped(config.storeVersion) + "</title><h1>Tolvane " +
                            htmlEscaped(config.storeVersion) + "</h1><p>" + htmlEscaped(config.storeReleaseNotes) +
                            "</p>\n",
                        "text/html;charset=UTF-8");
    });
}

}  // namespace localcloud
