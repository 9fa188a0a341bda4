#pragma once
// The provisioning methods on the virtual clock with a recording transport: a fake Wi-Fi joined to
// "HomeNet", the SMNT parameters served by the test's HTTPS server, a multicast key, and every
// UDP socket of the SDK a recording one. The sending loops pause on virtual time: a test moves it.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/CaptiveNetwork.h"
#include "platform/Clock.h"
#include "platform/RunLoop.h"
#include "platform/StopFlag.h"
#include "sdk/Config/VLDeviceConfig.h"
#include "sdk/Config/VLServerSettings.h"
#include "tests/sdk_provisioning/RecordingUdp.h"
#include "tests/support/SdkServerTest.h"

namespace provisioningtest {

inline constexpr const char* kMulticastKey = "MulticastKey0123";
inline constexpr const char* kHome = "HomeNet";
inline constexpr uint16_t kSMNT = 4000, kLength = 8300, kEcho = 10000;

class ProvisioningFixture : public testsupport::SdkServerTest {
protected:
    void SetUp() override {
        SdkServerTest::SetUp();
        platform::Clock::useVirtual();
        ::setenv("VELMORA_WEB_HOST_TEST", server->host().c_str(), 1);
        ::setenv("VELMORA_MULTICAST_KEY", kMulticastKey, 1);
        server->onJSON("/connectpre.json", nlohmann::json::array({"7", "8"}));
        wifi = std::make_shared<platform::FakeCaptiveNetwork>(std::string(kHome));
        platform::CaptiveNetwork::setProvider(wifi);
        network = std::make_unique<RecordingNetwork>();
    }
    void TearDown() override {
        VLDeviceConfig::stopConfig();
        platform::RunLoop::drain();
        network.reset();
        platform::CaptiveNetwork::setProvider(nullptr);
        SdkServerTest::TearDown();
    }

    // Waits (real time) until `count` sending loops wait in their pauses, so that time moves only
    // once they have done what they do at this moment.
    static bool settle(int count) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (platform::StopFlag::virtualPauses() < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Moves virtual time, running what falls due (timers, replies, the loops' pauses).
    static void advance(double seconds) {
        platform::RunLoop::drain();
        platform::Clock::advance(seconds);
    }
    // Waits (real time) for the SMNT parameters' request and lets its reply reach the main queue,
    // so that the fetch does not go on every second of virtual time while the reply travels.
    bool fetched(size_t requests = 1) {
        bool asked =
            testsupport::pumpUntil([&] { return server->requests("/connectpre.json").size() >= requests; }, 10.0);
        platform::RunLoop::runFor(0.3);
        return asked;
    }

    std::shared_ptr<platform::FakeCaptiveNetwork> wifi;
    std::unique_ptr<RecordingNetwork> network;
};

}  // namespace provisioningtest
