#pragma once
// The HTTPS API: signature and token checks in front of a table of operations; every reply is the
// JSON envelope {"result_code": "<code as text>", "result_message": ..., "result_data": ...}.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "localcloud/cloud/Api.h"
#include "localcloud/cloud/CloudConfig.h"

namespace httplib {
class ContentReader;
struct Request;
struct Response;
}  // namespace httplib

namespace localcloud {

class HttpsListener;

class CloudServer {
public:
    CloudServer(const CloudConfig& config, Store& store, DeviceBridge& bridge);
    ~CloudServer();

    // Blocks until stop(). False when the address cannot be bound.
    bool listen();
    // From any thread, at any time: also before listen() or while it starts, when it makes
    // listen() return as soon as it would begin to serve.
    void stop();

    // Routes a signed API request (path without the prefix) and returns the envelope text; a reply
    // that goes out as plain text carries that text as its result_data here.
    std::string handle(const std::string& path, const Parameters& parameters, const std::string& peer);
    // The same, as the reply itself.
    ApiReply respond(const std::string& path, const Parameters& parameters, const std::string& peer);

    // The signed operations, by path without the prefix.
    std::vector<std::string> routePaths() const;

private:
    ApiReply dispatch(const std::string& path, ApiRequest request);
    std::optional<ApiReply> checkToken(TokenMode mode, ApiRequest& request);
    ApiReply handleLocal(const std::string& path, const Parameters& parameters, const std::string& peer);
    void serve(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader);

    CloudConfig config_;
    Store& store_;
    AppKeys appKeys_;
    ApiContext context_;
    ApiRoutes routes_;
    ApiRoutes testRoutes_;

    // stop() may come from the signal thread while listen() is still making the server.
    std::mutex mutex_;
    bool stopping_ = false;
    std::unique_ptr<HttpsListener> server_;
};

std::string envelopeText(const ApiReply& reply);

}  // namespace localcloud
