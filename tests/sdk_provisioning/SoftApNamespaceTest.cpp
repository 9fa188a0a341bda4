// The soft-AP exchange at the address a phone uses, 192.168.1.1 port 2000 (the settings' defaults),
// with both sides inside a network namespace this test makes: the simulated air cleaner listens
// there, and the phone's side (softap_phone, VLAPConfig) runs there too. Nothing leaves it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/Files.h"
#include "tests/support/LocalCloudPeers.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr const char* kDevice = "105B0000000000F6";

class SoftApNamespace : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        if (!ns.created()) GTEST_SKIP() << "ip netns add is not permitted here";
        ASSERT_TRUE(ns.available()) << "the namespace's loopback could not be set up";
    }
    void TearDown() override {
        device_.reset();
        PlatformTest::TearDown();
    }

    // The namespace's own loopback carries the access point's address.
    testsupport::NetworkNamespace ns{"vlsoftap", "192.168.1.1"};
    std::unique_ptr<testsupport::ChildProcess> device_;
};

TEST_F(SoftApNamespace, ExchangeAtTheDefaultAddress) {
    testsupport::TempDir logs;
    device_ = std::make_unique<testsupport::ChildProcess>(
        ns.inside({AIRCLEANER_SIM_BINARY, "--device-id", kDevice, "--device-key", "device-key-F6", "--softap-host",
                   "192.168.1.1", "--softap-port", "2000", "--provisioning", "1", "--broker-port", "1"}),
        logs.path() + "/device.log");
    // The phone's side, with the settings at their defaults.
    ASSERT_FALSE(std::getenv("VELMORA_SOFTAP_HOST") || std::getenv("VELMORA_SOFTAP_PORT"));
    testsupport::ChildProcess phone(ns.inside({SOFTAP_PHONE_BINARY}), logs.path() + "/phone.log");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (phone.running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    int status = phone.stop();
    auto phoneLog = platform::Files::read(logs.path() + "/phone.log").value_or("");
    EXPECT_EQ(status, 0) << phoneLog;
    EXPECT_NE(phoneLog.find(std::string("identity ") + kDevice + " 105B 1\nOK\n"), std::string::npos) << phoneLog;
    EXPECT_TRUE(testsupport::pumpUntil(
        [&] {
            auto text = platform::Files::read(logs.path() + "/device.log");
            return text && text->find("decoded softap ssid-hex=486f6d654e6574 ssid=\"HomeNet\"") != std::string::npos;
        },
        5.0));
}

}  // namespace
