// The soft-AP exchange at the address a phone uses, 192.168.1.1 port 2000 (the settings' defaults),
// with both sides inside a network namespace this test makes: the simulated air cleaner listens
// there, and this test binary runs its phone side there too. Nothing leaves the namespace.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/RunLoop.h"
#include "sdk/Config/VLAPConfig.h"
#include "sdk/Config/VLServerSettings.h"
#include "tests/localcloud/support/LocalCloudPeers.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr const char* kInside = "VELMORA_TEST_IN_SOFTAP_NAMESPACE";
constexpr const char* kDevice = "105B0000000000F6";

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

class Reports : public VLAPConfigDelegate {
public:
    void APConfigReceiceDeviceID(const std::string& id, const std::string& company, const std::string& type) override {
        calls.push_back("identity " + id + " " + company + " " + type);
    }
    void APConfigReceiveOK() override { calls.push_back("OK"); }
    std::vector<std::string> calls;
};

// The phone's side; it runs only inside the namespace the other case makes.
TEST(SoftApInNamespace, PhoneSide) {
    if (!std::getenv(kInside))
        GTEST_SKIP() << "runs inside the namespace of SoftApNamespace.ExchangeAtTheDefaultAddress";
    ASSERT_EQ(VLServerSettings::softAPHost(), "192.168.1.1");
    ASSERT_EQ(VLServerSettings::softAPPort(), 2000);
    platform::Clock::useVirtual();
    auto config = std::make_shared<VLAPConfig>();
    auto reports = std::make_shared<Reports>();
    config->setDelegate(reports);
    config->connectAP();
    // The device may still be starting: the probe tries once a second.
    for (int second = 0; second < 20 && reports->calls.empty(); ++second) {
        config->queue()->sync([] {});
        platform::Clock::advance(second == 0 ? 0 : 1);
        testsupport::pumpUntil([&] { return !reports->calls.empty(); }, 0.5);
    }
    ASSERT_EQ(reports->calls, (std::vector<std::string>{std::string("identity ") + kDevice + " 105B 1"}));
    config->sendDeviceID(kDevice, std::string("HomeNet"), std::string("pw"));
    for (int tick = 0; tick < 7 && reports->calls.size() < 2; ++tick) {
        config->queue()->sync([] {});
        platform::Clock::advance(tick == 0 ? 0 : 1);
        testsupport::pumpUntil([&] { return reports->calls.size() >= 2; }, 0.5);
    }
    ASSERT_EQ(reports->calls.size(), 2u);
    EXPECT_EQ(reports->calls[1], "OK");
    EXPECT_LE(config->count2(), 4) << "acknowledged, not given up";
}

class SoftApNamespace : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        name_ = "vlsoftap" + std::to_string(::getpid());
        if (run("ip netns add " + name_) != 0) GTEST_SKIP() << "ip netns add is not permitted here";
        created_ = true;
        ASSERT_EQ(run(exec("ip link set lo up")), 0);
        // The namespace's own loopback carries the access point's address.
        ASSERT_EQ(run(exec("ip addr add 192.168.1.1/32 dev lo")), 0);
    }
    void TearDown() override {
        device_.reset();
        if (created_) run("ip netns del " + name_);
        PlatformTest::TearDown();
    }
    std::string exec(const std::string& command) const { return "ip netns exec " + name_ + " " + command; }

    std::string name_;
    bool created_ = false;
    std::unique_ptr<testsupport::ChildProcess> device_;
};

TEST_F(SoftApNamespace, ExchangeAtTheDefaultAddress) {
    testsupport::TempDir logs;
    device_ = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{"ip", "netns", "exec", name_, AIRCLEANER_SIM_BINARY, "--device-id", kDevice,
                                 "--device-key", "device-key-F6", "--softap-host", "192.168.1.1", "--softap-port",
                                 "2000", "--provisioning", "1", "--broker-port", "1"},
        logs.path() + "/device.log");
    char self[PATH_MAX] = {};
    ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    testsupport::ChildProcess phone(
        {"ip", "netns", "exec", name_, std::string(self, size_t(length)), "--gtest_filter=SoftApInNamespace.PhoneSide"},
        logs.path() + "/phone.log", {{kInside, "1"}});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (phone.running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    int status = phone.stop();
    auto phoneLog = platform::Files::read(logs.path() + "/phone.log").value_or("");
    EXPECT_EQ(status, 0) << phoneLog;
    EXPECT_NE(phoneLog.find("[  PASSED  ] 1 test"), std::string::npos) << phoneLog;
    EXPECT_TRUE(testsupport::pumpUntil(
        [&] {
            auto text = platform::Files::read(logs.path() + "/device.log");
            return text && text->find("configured for network \"HomeNet\"") != std::string::npos;
        },
        5.0));
}

}  // namespace
