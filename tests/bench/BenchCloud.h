#pragma once
// The local cloud in a child process of a benchmark's: a state folder of its own, free loopback
// ports, an account with one device, and the device list's parameters signed once (the cloud keeps
// no record of seen signatures, and signing on the client would weigh the same on every side).
#include <memory>
#include <string>
#include <vector>

#include "tests/support/LocalCloudPeers.h"
#include "tests/support/TestSupport.h"

namespace benchsupport {

class BenchCloud {
public:
    // Null, with the reason on standard error, when the cloud does not start.
    static std::unique_ptr<BenchCloud> start(const std::string& binary, const std::string& name,
                                             const std::string& mobile, const std::vector<std::string>& extraArgs = {});

    const std::string& folder() const { return dir_.path(); }
    const std::string& state() const { return state_; }
    const std::string& caFile() const { return caFile_; }
    int port() const { return port_; }
    int pid() const { return process_->pid(); }
    // token, app_key, company_id, format, timestamp, language and their sign.
    const localcloudtest::Params& signedListParams() const { return params_; }

private:
    explicit BenchCloud(const std::string& name);

    testsupport::TempDir dir_;
    std::string state_, caFile_;
    int port_ = 0;
    std::unique_ptr<testsupport::ChildProcess> process_;
    localcloudtest::Params params_;
};

// The parameters as an application/x-www-form-urlencoded body.
std::string formEncoded(const localcloudtest::Params& params);

}  // namespace benchsupport
