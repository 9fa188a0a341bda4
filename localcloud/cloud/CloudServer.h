#pragma once
// The HTTPS API: signature and token checks in front of a table of operations; every reply is the
// JSON envelope {"result_code": "<code as text>", "result_message": ..., "result_data": ...}.
#include <memory>
#include <mutex>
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

    // Blocks until stop(). False when the address cannot be bound, or stop() came first.
    bool listen();
    // Any thread (the signal waiter's).
    void stop();

    // Routes a signed API request (path without the prefix) and returns the envelope text.
    std::string handle(const std::string& path, const Parameters& parameters, const std::string& peer);

private:
    ApiReply dispatch(const std::string& path, ApiRequest request);
    std::optional<ApiReply> checkToken(TokenMode mode, ApiRequest& request);

    CloudConfig config_;
    Store& store_;
    AppKeys appKeys_;
    ApiContext context_;
    ApiRoutes routes_;
    ApiRoutes testRoutes_;
    // Guards server_ and stopped_: the server is made and bound on the listening thread and
    // stopped from the signal waiter's.
    std::mutex mutex_;
    std::unique_ptr<httplib::SSLServer> server_;
    bool stopped_ = false;
};

std::string envelopeText(const ApiReply& reply);

}  // namespace localcloud
