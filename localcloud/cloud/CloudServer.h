#pragma once
// The HTTPS API: signature and token checks in front of a table of operations; every reply is the
// JSON envelope {"result_code": "<code as text>", "result_message": ..., "result_data": ...}.
#include <memory>
#include <string>

#include "localcloud/cloud/Api.h"
#include "localcloud/cloud/CloudConfig.h"

namespace httplib {
class SSLServer;
}  // namespace httplib

namespace localcloud {

class CloudServer {
public:
    CloudServer(const CloudConfig& config, Store& store, DeviceBridge& bridge);
    ~CloudServer();

    // Blocks until stop(). False when the address cannot be bound.
    bool listen();
    void stop();

    // Routes a signed API request (path without the prefix) and returns the envelope text (or the
    // plain text of a reply that is no envelope).
    std::string handle(const std::string& path, const Parameters& parameters, const std::string& peer);
    ApiReply respond(const std::string& path, const Parameters& parameters, const std::string& peer);

private:
    ApiReply dispatch(const std::string& path, ApiRequest request);
    std::optional<ApiReply> checkToken(TokenMode mode, ApiRequest& request);

    CloudConfig config_;
    Store& store_;
    AppKeys appKeys_;
    ApiContext context_;
    ApiRoutes routes_;
    ApiRoutes testRoutes_;
    std::unique_ptr<httplib::SSLServer> server_;
};

// The envelope of `reply`, or its plain text when it carries one.
std::string envelopeText(const ApiReply& reply);

}  // namespace localcloud
