/*
 * Serves the cloud's HTTPS API. listen() makes the certificates, builds the listener and routes
 * every POST to serve(), which reads the form and splits by path into the connectpre resource, the
 * prefixed API and the local test table. API calls pass through respond() and dispatch(): route
 * lookup, an app-key signature check, a token check by the route's TokenMode, then the handler,
 * with any exception turned into a server-error reply. Replies go out as JSON envelopes, including
 * errors the HTTP library raises itself; only replies that carry text go out as plain text. mutex_
 * and stopping_ let stop() from another thread end listen() at any stage.
 */
#include "localcloud/cloud/CloudServer.h"

#include <httplib.h>

#include <cstdio>

#include "localcloud/cloud/Certificates.h"
#include "localcloud/cloud/ConnectpreResource.h"
#include "localcloud/cloud/HttpsListener.h"
#include "localcloud/cloud/RequestForm.h"
#include "localcloud/cloud/Store.h"
#include "localcloud/cloud/StoreLookup.h"
#include "localcloud/common/LogText.h"

namespace localcloud {

namespace {
bool isLoopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address == "::ffff:127.0.0.1";
}

constexpr const char* kEnvelopeType = "application/json;charset=UTF-8";

void setEnvelope(httplib::Response& res, const ApiReply& reply) {
    // Envelopes travel with 200; their code tells what happened.
    res.status = 200;
    res.set_content(envelopeText(reply), kEnvelopeType);
}

// An HTTP-level refusal as an envelope: its code is the status times 100 (404: 40400).
ApiReply httpErrorReply(int status, const std::string& path) {
    switch (status) {
    case 404: return ApiReply::fail(result::kUnknownPath, "unknown path " + path);
    case 413: return ApiReply::fail(result::kTooLarge, "request too large");
    case 414: return ApiReply::fail(result::kLineTooLong, "request line too long");
    case 400: return ApiReply::fail(result::kBadRequest, "bad request");
    // Statuses without a case of their own follow the times-100 rule: 405 becomes code 40500.
    default: return ApiReply::fail(status * 100, "HTTP " + std::to_string(status));
    }
}
}  // namespace

std::string envelopeText(const ApiReply& reply) {
    // result_code goes out as text, not a number: code 40400 is written as "40400".
    nlohmann::json envelope{{"result_code", std::to_string(reply.code)}, {"result_message", reply.message}};
    if (reply.data) envelope["result_data"] = *reply.data;
    // With error_handler_t::replace, invalid UTF-8 in a message or in data is replaced rather than
    // making dump throw.
    return envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<ApiReply> requireParameters(const ApiRequest& request, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        // get returns null only for an absent key, so a parameter sent empty passes this check.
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
    // Test routes go in a table of their own, reachable only through handleLocal; with test
    // endpoints off that table stays empty.
    if (config_.testEndpoints) addTestRoutes(testRoutes_, context_);
}

CloudServer::~CloudServer() = default;

std::optional<ApiReply> CloudServer::checkToken(TokenMode mode, ApiRequest& request) {
    if (mode == TokenMode::None) return std::nullopt;
    const std::string* sent = request.get("token");
    // An empty token counts as none: Optional lets the request through without an account, while
    // Required and Refresh refuse it.
    if (sent == nullptr || sent->empty()) {
        if (mode == TokenMode::Optional) return std::nullopt;
        return ApiReply::fail(result::kNeedToken, "need token");
    }
    auto token = store_.token(*sent);
    if (!token) return ApiReply::fail(result::kTokenUnknown, "token invalid");
    if (token->revoked) return ApiReply::fail(result::kTokenRevoked, "token revoked");
    std::int64_t now = store_.now();
    // Refresh ignores expiresAt: a token past its expiry but before refreshUntil is accepted,
    // while one already refreshed once is not.
    if (mode == TokenMode::Refresh) {
        if (token->superseded) return ApiReply::fail(result::kTokenRevoked, "token already refreshed");
        if (now >= token->refreshUntil) return ApiReply::fail(result::kTokenRevoked, "token too old to refresh");
    } else if (now >= token->expiresAt) {
        return ApiReply::fail(result::kTokenExpired, "token expired");
    }
    // Set only on success; the refresh handler dereferences accountId relying on this.
    request.accountId = token->accountId;
    request.token = token->token;
    return std::nullopt;
}

ApiReply CloudServer::dispatch(const std::string& path, ApiRequest request) {
    auto route = routes_.find(path);
    // An unknown path is answered before the signature is checked, so it needs no valid app key.
    if (route == routes_.end()) return ApiReply::fail(result::kUnknownPath, "unknown path " + path);

    const std::string* appKey = request.get("app_key");
    const std::string* sign = request.get("sign");
    std::optional<std::string> secret = appKey ? appKeys_.secretFor(*appKey) : std::nullopt;
    // An unknown app key, a missing app_key and a missing sign all give the same reply.
    if (!secret || sign == nullptr) return ApiReply::fail(result::kBadSignature, "sign error");
    std::string expected = computeSignature(request.parameters, *secret);
    std::string given = *sign;
    // Only the sent sign is uppercased, so a lowercase hex sign still matches when the computed
    // one is uppercase.
    for (auto& c : given) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (given != expected) return ApiReply::fail(result::kBadSignature, "sign error");

    // The signature is checked before the token, so unsigned requests never reach the store's
    // token lookup.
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
        std::fprintf(stderr, "localcloud: %s failed: %s\n", logText(path).c_str(), logText(e.what()).c_str());
        // The client gets a generic message while the real error is logged with the path.
        return ApiReply::fail(result::kServerError, "server error");
    }
}

ApiReply CloudServer::handleLocal(const std::string& path, const Parameters& parameters, const std::string& peer) {
    auto route = testRoutes_.find(path);
    // Any peer that is not loopback is refused whatever the path, so it learns nothing of which
    // test paths exist.
    if (!isLoopback(peer)) return ApiReply::fail(result::kForbidden, "local only");
    if (route == testRoutes_.end()) return ApiReply::fail(result::kUnknownPath, "unknown path /local" + path);
    try {
        return route->second.handler(ApiRequest{parameters, std::nullopt, "", peer});
    } catch (const std::exception& e) {
        // Unlike respond(), the exception text goes back to the caller, who is always a loopback
        // peer.
        return ApiReply::fail(result::kServerError, e.what());
    }
}

std::vector<std::string> CloudServer::routePaths() const {
    std::vector<std::string> paths;
    for (const auto& [path, route] : routes_) paths.push_back(path);
    return paths;
}

void CloudServer::serve(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    auto form = readRequestForm(req, res, reader, config_.transport.maxBody);
    // A non-zero refusal is an HTTP status such as 413, turned into its envelope before any
    // routing.
    if (form.refusal != 0) {
        setEnvelope(res, httpErrorReply(form.refusal, req.path));
        return;
    }
    const std::string apiPrefix = config_.pathPrefix + "/";
    const std::string localPrefix = "/local/";
    // The exact connectpre path is tested before the prefixes, so it is answered even though it
    // lies outside them.
    if (req.path == kConnectprePath) {
        res.status = 200;
        res.set_content(connectpreReply(config_), "application/json;charset=UTF-8");
    } else if (req.path.rfind(apiPrefix, 0) == 0) {
        // The prefix is cut but its final slash kept: "/v2.0/user/login" is dispatched as
        // "/user/login".
        auto reply = respond(req.path.substr(config_.pathPrefix.size()), form.parameters, req.remote_addr);
        if (reply.text) {
            res.set_content(*reply.text, "text/plain;charset=UTF-8");
        } else {
            res.set_content(envelopeText(reply), kEnvelopeType);
        }
    } else if (req.path.rfind(localPrefix, 0) == 0) {
        // Removes "/local" and keeps the slash: "/local/sms" becomes "/sms" (7 - 1 = 6 characters
        // cut).
        setEnvelope(res, handleLocal(req.path.substr(localPrefix.size() - 1), form.parameters, req.remote_addr));
    } else {
        setEnvelope(res, httpErrorReply(404, req.path));
    }
}

bool CloudServer::listen() {
    // Certificates are made only when missing, so a host changed later is not covered until the
    // server files are removed.
    auto certificates = ensureCertificates(config_.stateDir, {config_.host, "localhost", "127.0.0.1"});
    {
        std::lock_guard lock(mutex_);
        // A stop() that came before listen() makes it return true without binding anything.
        if (stopping_) return true;
        server_ =
            std::make_unique<HttpsListener>(certificates.serverCertificate, certificates.serverKey, config_.transport);
        if (!server_->valid()) return false;
        auto& routes = server_->routes();
        // Every POST, whatever its path, goes to serve(); other methods fall to the library, whose
        // refusals reach the error handler below.
        routes.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) { serve(req, res, reader); });
        addStoreRoutes(routes, config_);
        // What the library answers itself (no such route or method, too large, malformed) still
        // gets an envelope, each with its own code, never an empty page.
        routes.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
            // res.status already holds the status the library chose, e.g. 404 or 413.
            setEnvelope(res, httpErrorReply(res.status, req.path));
        });
        if (!server_->bind(config_.host, config_.port)) return false;
    }
    // A stop() from here on, even before serving begins, ends it.
    return server_->serve();
}

void CloudServer::stop() {
    std::lock_guard lock(mutex_);
    // Set even when no listener exists yet, so a listen() that runs later sees it under the same
    // lock and returns at once.
    stopping_ = true;
    if (server_) server_->stop();
}

}  // namespace localcloud
