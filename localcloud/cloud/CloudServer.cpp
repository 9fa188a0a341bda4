#include "localcloud/cloud/CloudServer.h"

#include <httplib.h>

#include <cstdio>

#include "localcloud/cloud/Certificates.h"
#include "localcloud/cloud/Store.h"
#include "localcloud/cloud/StoreLookup.h"

namespace localcloud {

namespace {
bool isLoopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address == "::ffff:127.0.0.1";
}

std::string regexEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

Parameters parametersOf(const httplib::Request& request) {
    Parameters parameters;
    // Repeated keys: the last one wins, as for a dictionary.
    for (const auto& [key, value] : request.params) parameters[key] = value;
    return parameters;
}
}  // namespace

std::string envelopeText(const ApiReply& reply) {
    if (reply.text) return *reply.text;
    nlohmann::json envelope{{"result_code", std::to_string(reply.code)}, {"result_message", reply.message}};
    if (reply.data) envelope["result_data"] = *reply.data;
    return envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<ApiReply> requireParameters(const ApiRequest& request, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (request.get(key) == nullptr) {
            return ApiReply::fail(result::kMissingParameter, std::string("缺少必要参数: ") + key);
        }
    }
    return std::nullopt;
}

CloudServer::CloudServer(const CloudConfig& config, Store& store, DeviceBridge& bridge)
    : config_(config), store_(store), appKeys_(config.appKeys), context_{store, bridge, config_} {
    addAccountRoutes(routes_, context_);
    addDeviceRoutes(routes_, context_);
    addServiceRoutes(routes_, context_);
    addPeripheryRoutes(routes_, context_);
    if (config_.testEndpoints) addTestRoutes(testRoutes_, context_);
}

CloudServer::~CloudServer() = default;

std::optional<ApiReply> CloudServer::checkToken(TokenMode mode, ApiRequest& request) {
    if (mode == TokenMode::None) return std::nullopt;
    const std::string* sent = request.get("token");
    if (sent == nullptr || sent->empty()) {
        if (mode == TokenMode::Optional) return std::nullopt;
        return ApiReply::fail(result::kNeedToken, "need token");
    }
    auto token = store_.token(*sent);
    if (!token) return ApiReply::fail(result::kTokenUnknown, "token invalid");
    if (token->revoked) return ApiReply::fail(result::kTokenRevoked, "token revoked");
    std::int64_t now = store_.now();
    if (mode == TokenMode::Refresh) {
        if (token->superseded) return ApiReply::fail(result::kTokenRevoked, "token already refreshed");
        if (now >= token->refreshUntil) return ApiReply::fail(result::kTokenRevoked, "token too old to refresh");
    } else if (now >= token->expiresAt) {
        return ApiReply::fail(result::kTokenExpired, "token expired");
    }
    request.accountId = token->accountId;
    request.token = token->token;
    return std::nullopt;
}

ApiReply CloudServer::dispatch(const std::string& path, ApiRequest request) {
    auto route = routes_.find(path);
    if (route == routes_.end()) return ApiReply::fail(result::kUnknownPath, "unknown path " + path);

    const std::string* appKey = request.get("app_key");
    const std::string* sign = request.get("sign");
    std::optional<std::string> secret = appKey ? appKeys_.secretFor(*appKey) : std::nullopt;
    if (!secret || sign == nullptr) return ApiReply::fail(result::kBadSignature, "sign error");
    std::string expected = computeSignature(request.parameters, *secret);
    std::string given = *sign;
    for (auto& c : given) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (given != expected) return ApiReply::fail(result::kBadSignature, "sign error");

    if (auto refused = checkToken(route->second.tokenMode, request)) return *refused;
    return route->second.handler(request);
}

std::string CloudServer::handle(const std::string& path, const Parameters& parameters, const std::string& peer) {
    return envelopeText(respond(path, parameters, peer));
}

ApiReply CloudServer::respond(const std::string& path, const Parameters& parameters, const std::string& peer) {
    ApiRequest request{parameters, std::nullopt, "", peer};
    try {
        return dispatch(path, std::move(request));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "localcloud: %s failed: %s\n", path.c_str(), e.what());
        return ApiReply::fail(result::kServerError, "server error");
    }
}

bool CloudServer::listen() {
    auto certificates = ensureCertificates(config_.stateDir, {config_.host, "localhost", "127.0.0.1"});
    server_ =
        std::make_unique<httplib::SSLServer>(certificates.serverCertificate.c_str(), certificates.serverKey.c_str());
    if (!server_->is_valid()) return false;

    const std::string prefix = config_.pathPrefix;
    auto api = [this, prefix](const httplib::Request& req, httplib::Response& res) {
        std::string path = req.path.substr(prefix.size());
        auto reply = respond(path, parametersOf(req), req.remote_addr);
        res.set_content(envelopeText(reply),
                        reply.text ? "text/plain;charset=UTF-8" : "application/json;charset=UTF-8");
    };
    server_->Post(regexEscaped(prefix) + "/.*", api);
    addStoreRoutes(*server_, config_);

    auto local = [this](const httplib::Request& req, httplib::Response& res) {
        ApiReply reply;
        auto route = testRoutes_.find(req.path.substr(std::string("/local").size()));
        if (!isLoopback(req.remote_addr)) {
            reply = ApiReply::fail(result::kForbidden, "local only");
        } else if (route == testRoutes_.end()) {
            reply = ApiReply::fail(result::kUnknownPath, "unknown path " + req.path);
        } else {
            try {
                reply = route->second.handler(ApiRequest{parametersOf(req), std::nullopt, "", req.remote_addr});
            } catch (const std::exception& e) {
                reply = ApiReply::fail(result::kServerError, e.what());
            }
        }
        res.set_content(envelopeText(reply), "application/json;charset=UTF-8");
    };
    server_->Post("/local/.*", local);

    // Anything else still gets an envelope, never an empty page.
    server_->set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        res.status = 200;
        res.set_content(envelopeText(ApiReply::fail(result::kUnknownPath, "unknown path " + req.path)),
                        "application/json;charset=UTF-8");
    });
    return server_->listen(config_.host.c_str(), config_.port);
}

void CloudServer::stop() {
    if (server_) server_->stop();
}

}  // namespace localcloud
