#pragma once
// What a request handler sees and gives back, and the table the server dispatches on.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "localcloud/cloud/RequestSignature.h"
#include "localcloud/cloud/ResultCodes.h"

namespace localcloud {

class Store;
class DeviceBridge;
struct CloudConfig;

struct ApiReply {
    int code = result::kSuccess;
    std::string message = "success";
    std::optional<nlohmann::json> data;
    // A reply that goes out as this plain text rather than as an envelope (the market text).
    std::optional<std::string> text;

    static ApiReply ok(std::optional<nlohmann::json> data = std::nullopt) {
        return {result::kSuccess, "success", std::move(data), std::nullopt};
    }
    static ApiReply fail(int code, std::string message) {
        return {code, std::move(message), std::nullopt, std::nullopt};
    }
    static ApiReply plainText(std::string body) { return {result::kSuccess, "success", body, body}; }
};

struct ApiRequest {
    Parameters parameters;
    std::optional<std::int64_t> accountId;  // set when a live token came with the request
    std::string token;
    std::string peer;

    // A parameter that must be present (an empty text counts as present).
    const std::string* get(const std::string& key) const {
        auto it = parameters.find(key);
        return it == parameters.end() ? nullptr : &it->second;
    }
};

enum class TokenMode {
    None,      // no token read
    Optional,  // a token, when sent, must be live
    Required,  // a live token
    Refresh,   // a known token within its refresh window, live or not
};

struct ApiContext {
    Store& store;
    DeviceBridge& bridge;
    const CloudConfig& config;
};

using ApiHandler = std::function<ApiReply(const ApiRequest&)>;

struct ApiRoute {
    TokenMode tokenMode;
    ApiHandler handler;
};

using ApiRoutes = std::map<std::string, ApiRoute>;

void addAccountRoutes(ApiRoutes& routes, ApiContext& context);
void addDeviceRoutes(ApiRoutes& routes, ApiContext& context);
void addServiceRoutes(ApiRoutes& routes, ApiContext& context);
// Updates, feedback, pushed messages and the market text.
void addPeripheryRoutes(ApiRoutes& routes, ApiContext& context);
// Local-only helpers for tests and scripts/run: SMS codes, the demo account, device registry, clock.
void addTestRoutes(ApiRoutes& routes, ApiContext& context);

// The first of `keys` that is missing, for the missing-argument reply.
std::optional<ApiReply> requireParameters(const ApiRequest& request, std::initializer_list<const char*> keys);

}  // namespace localcloud
