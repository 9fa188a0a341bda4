// The phone's side of the soft-AP exchange as a program of its own, so that a test can run it inside
// a network namespace: VLAPConfig at the settings' address (192.168.1.1:2000 unless set) reports the
// device's identity, hands it the network "HomeNet", and waits for the acknowledgement. It prints
// each report and ends with 0 once the device said "OK", 1 otherwise.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/RunLoop.h"
#include "sdk/Config/VLAPConfig.h"

namespace {

class Reports : public VLAPConfigDelegate {
public:
    explicit Reports(std::shared_ptr<VLAPConfig> config) : config_(std::move(config)) {}
    void APConfigReceiceDeviceID(const std::string& id, const std::string& company, const std::string& type) override {
        std::printf("identity %s %s %s\n", id.c_str(), company.c_str(), type.c_str());
        if (auto config = config_.lock()) config->sendDeviceID(id, std::string("HomeNet"), std::string("pw"));
    }
    void APConfigReceiveOK() override {
        std::printf("OK\n");
        acknowledged = true;
    }
    bool acknowledged = false;

private:
    std::weak_ptr<VLAPConfig> config_;
};

}  // namespace

int main() {
    auto config = std::make_shared<VLAPConfig>();
    auto reports = std::make_shared<Reports>(config);
    config->setDelegate(reports);
    config->connectAP();
    // The device may still be starting: the probe tries once a second.
    bool done = platform::RunLoop::runUntil([&] { return reports->acknowledged; }, 30.0);
    std::printf("sends %lld\n", config->count2());
    std::fflush(stdout);
    config->stop();
    // Given up (after four writes) is not acknowledged.
    return done && config->count2() <= 4 ? 0 : 1;
}
