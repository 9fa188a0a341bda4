/*
 * Starts the local cloud as a child process with a state folder of its own and free loopback
 * ports. It then waits for the port, makes an account with one device through a setup client, and
 * signs the device list's parameters once for every request to reuse. formEncoded turns such
 * parameters into a request body.
 */
#include "tests/bench/BenchCloud.h"

#include <cctype>
#include <cstdio>

namespace benchsupport {

BenchCloud::BenchCloud(const std::string& name)
    : dir_(name), state_(dir_.path() + "/state"), caFile_(state_ + "/ca.pem") {}

std::unique_ptr<BenchCloud> BenchCloud::start(const std::string& binary, const std::string& name,
                                              const std::string& mobile, const std::vector<std::string>& extraArgs) {
    // The constructor is private, so make_unique cannot reach it and new is used here.
    std::unique_ptr<BenchCloud> cloud(new BenchCloud(name));
    // Only the HTTPS port is kept; the broker's port is picked inline and not stored.
    cloud->port_ = testsupport::freeLoopbackPort();
    std::vector<std::string> argv{binary,
                                  "--state",
                                  cloud->state_,
                                  "--port",
                                  std::to_string(cloud->port_),
                                  "--broker-port",
                                  std::to_string(testsupport::freeLoopbackPort()),
                                  "--test-endpoints",
                                  "1"};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    cloud->process_ = std::make_unique<testsupport::ChildProcess>(argv, cloud->folder() + "/cloud.log");
    if (!testsupport::waitForPort(cloud->port_)) {
        std::fprintf(stderr, "the cloud did not start; see %s/cloud.log\n", cloud->folder().c_str());
        return nullptr;
    }
    localcloudtest::CloudClient setup(cloud->port_, cloud->caFile_);
    std::string token = setup.makeAccountWithDevice(mobile, "bench-pw", "105B0000000000A1", "device-key-A1");
    cloud->params_ = {{"token", token},   {"app_key", localcloudtest::kAppKey}, {"company_id", "105B"},
                      {"format", "json"}, {"timestamp", "2026-12-12 20:00:00"}, {"language", "en-US"}};
    // The sign is computed over the other six parameters and then added, so params_ must not
    // change after this.
    cloud->params_["sign"] = localcloudtest::sign(cloud->params_, localcloudtest::kAppSecret);
    return cloud;
}

std::string formEncoded(const localcloudtest::Params& params) {
    static const char* hex = "0123456789ABCDEF";
    std::string body;
    for (const auto& [key, value] : params) {
        if (!body.empty()) body += '&';
        for (const std::string* text : {&key, &value}) {
            for (unsigned char c : *text) {
                // Only letters, digits, '-', '_' and '.' pass through; every other byte becomes
                // %XX in upper-case hex, so a space becomes %20 (not '+') and ':' becomes %3A.
                if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
                    body += char(c);
                } else {
                    body += '%';
                    body += hex[c >> 4];
                    body += hex[c & 15];
                }
            }
            // '=' follows each key; pairs are joined by '&' in the map's order.
            if (text == &key) body += '=';
        }
    }
    return body;
}

}  // namespace benchsupport
