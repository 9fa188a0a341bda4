// Provisioning modes 1 to 5 as a phone and a device meet on a link: the phone's and the device's
// network namespaces, made by the test and joined by a veth pair (the phone's default route through
// it). This process enters the phone's namespace before any of its threads starts, so that the
// SDK's real broadcasts to 255.255.255.255 and real multicast to 234.x go out there and nowhere
// else; the simulated air cleaner decodes them in the device's namespace, joins the broker on the
// phone's end of the link and answers SMNT discovery, which ends in the SDK's success. Skipped where
// namespaces cannot be made.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/CaptiveNetwork.h"
#include "platform/Reachability.h"
#include "platform/RunLoop.h"
#include "sdk/API/VLAPI.h"
#include "sdk/Config/VLDeviceConfig.h"
#include "tests/support/LinkedNamespaces.h"
#include "tests/support/LocalCloudPeers.h"
#include "tests/support/SdkSignIn.h"
#include "tests/support/TestSupport.h"

namespace {

using localcloudtest::LinkedNamespaces;

constexpr const char* kDevice = "105B0000000000E6";
constexpr const char* kDeviceKey = "device-key-E6";
constexpr const char* kMulticastKey = "MulticastKey4567";
constexpr const char* kMobile = "13800000006";
constexpr const char* kPassword = "namespace-pass-6";

struct Network {
    std::string ssid, password;
};

class ModesNamespaceTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        if (link_.unavailable()) GTEST_SKIP() << *link_.unavailable();
    }
    void TearDown() override {
        VLDeviceConfig::stopConfig();
        platform::RunLoop::runFor(0.1);
        if (device_) peers_.stopProcess(*device_);
        platform::CaptiveNetwork::setProvider(nullptr);
        platform::Reachability::setProvider(nullptr);
        PlatformTest::TearDown();
    }

    // The simulator in the device's namespace (all receivers; already on the network when
    // `joined`), then this process in the phone's, with the broker and the cloud as its peers.
    void meet(bool joined) {
        localcloudtest::DeviceOptions options;
        options.launcher = link_.inDevice();
        options.provisioning = !joined;
        options.listenHost = "0.0.0.0";  // broadcasts reach only sockets bound to any address
        options.smnt = true;
        options.lengthChannel = true;
        options.multicastInterface = link_.deviceLink();
        options.multicastKey = kMulticastKey;
        options.brokerHost = LinkedNamespaces::kPhoneAddress;
        device_ = peers_.startDevice(kDevice, kDeviceKey, options);
        ASSERT_EQ(link_.enterPhone(), (std::vector<std::string>{link_.phoneLink(), "lo"}));

        peers_.addBrokerAddress(LinkedNamespaces::kPhoneAddress);
        peers_.startBroker();
        peers_.startCloud();
        peers_.client().makeAccountWithDevice(kMobile, kPassword, "105B0000000000A6", "demo-key-6");
        auto registered = peers_.client().local("/device/register",
                                                {{"device_id", kDevice}, {"device_key", kDeviceKey}, {"type", "1"}});
        ASSERT_EQ(registered.value("result_code", ""), "0") << registered.dump();
        peers_.exportSdkEnvironment();
        ::setenv("VELMORA_MULTICAST_KEY", kMulticastKey, 1);
        // SmartLink's second packet carries the phone's address on the link.
        ::setenv("VELMORA_SMARTLINK_INTERFACE", link_.phoneLink().c_str(), 1);
        platform::Reachability::setProvider(std::make_shared<platform::FakeReachability>());
        wifi_ = std::make_shared<platform::FakeCaptiveNetwork>(network_.ssid);
        platform::CaptiveNetwork::setProvider(wifi_);
        VLAPI::initWithIsFormalServer(false, std::string("105B"), std::string(localcloudtest::kAppKey),
                                      std::string(localcloudtest::kAppSecret), std::string(localcloudtest::kAppKey),
                                      std::string(localcloudtest::kAppSecret));
    }

    // The mode's run to its end; the outcome.
    std::string provision(int mode) {
        std::string outcome;
        VLDeviceConfig::configWithMode(
            mode, network_.ssid, network_.password, std::string("105B"), std::vector<nlohmann::json>{1}, 60,
            [&](const std::optional<std::string>& id, const std::optional<std::string>& type) {
                outcome = "success " + id.value_or("(nil)") + " " + type.value_or("(nil)");
            },
            [&](const platform::Error& error) { outcome = "failure " + error.domain; });
        testsupport::pumpUntil([&] { return !outcome.empty(); }, 60.0);
        return outcome;
    }

    void expectDecoded(const std::string& method) {
        bool decoded = peers_.waitForDeviceLog(*device_, "decoded " + method, 5.0);
        ASSERT_TRUE(decoded) << peers_.deviceLog(*device_);
        auto networks = peers_.decodedNetworks(*device_);
        ASSERT_FALSE(networks.empty());
        EXPECT_EQ(networks[0].method, method);
        EXPECT_EQ(networks[0].ssid, network_.ssid);
        EXPECT_EQ(networks[0].passwordSha256, localcloudtest::passwordDigest(network_.password));
        EXPECT_EQ(networks[0].passwordBytes, network_.password.size());
    }

    LinkedNamespaces link_;
    localcloudtest::Peers peers_;
    std::optional<size_t> device_;
    std::shared_ptr<platform::FakeCaptiveNetwork> wifi_;
    Network network_{"家里的网络", "pässwörd-密码"};
};

TEST_F(ModesNamespaceTest, ModeOneMulticastFrames) {
    meet(false);
    EXPECT_EQ(provision(1), std::string("success ") + kDevice + " 1") << peers_.logs();
    expectDecoded("multicast-v1");
}

TEST_F(ModesNamespaceTest, ModeTwoAirKissAndSmartLink) {
    meet(false);
    EXPECT_EQ(provision(2), std::string("success ") + kDevice + " 1") << peers_.logs();
    auto networks = peers_.decodedNetworks(*device_);
    ASSERT_FALSE(networks.empty()) << peers_.deviceLog(*device_);
    // Both travel in the one stream; whichever the device read first put it on the network.
    EXPECT_TRUE(networks[0].method == "airkiss" || networks[0].method == "smartlink600") << networks[0].method;
    for (const auto& network : networks) {
        EXPECT_EQ(network.ssid, network_.ssid);
        EXPECT_EQ(network.passwordSha256, localcloudtest::passwordDigest(network_.password));
    }
}

TEST_F(ModesNamespaceTest, ModeThreeMulticastAndAirKiss) {
    meet(false);
    EXPECT_EQ(provision(3), std::string("success ") + kDevice + " 1") << peers_.logs();
    auto networks = peers_.decodedNetworks(*device_);
    ASSERT_FALSE(networks.empty()) << peers_.deviceLog(*device_);
    for (const auto& network : networks) {
        EXPECT_TRUE(network.method == "airkiss" || network.method == "multicast-v1") << network.method;
        EXPECT_EQ(network.ssid, network_.ssid);
        EXPECT_EQ(network.passwordSha256, localcloudtest::passwordDigest(network_.password));
    }
}

// AirKiss, then on to binding: the device that answered is added to the signed-in account.
TEST_F(ModesNamespaceTest, ModeFourAirKissThenBinding) {
    meet(false);
    EXPECT_EQ(provision(4), std::string("success ") + kDevice + " 1") << peers_.logs();
    expectDecoded("airkiss");
    EXPECT_NE(peers_.deviceLog(*device_).find("AirKiss echo"), std::string::npos);
    ASSERT_TRUE(localcloudtest::signInSdk(kMobile, kPassword)) << peers_.logs();
    std::string bound;
    VLAPI::deviceAddWithDeviceID(
        std::string(kDevice), std::nullopt, std::string("1"), std::nullopt, std::nullopt, std::nullopt,
        [&] { bound = "bound"; },
        [&](const platform::Error& error) { bound = "failed " + std::to_string(error.code); });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !bound.empty(); }, 20.0));
    EXPECT_EQ(bound, "bound");
    auto token = peers_.client().login(kMobile, kPassword);
    auto list = peers_.client().post("/device/list", {{"token", token}}).dump();
    EXPECT_NE(list.find(kDevice), std::string::npos) << list;
}

TEST_F(ModesNamespaceTest, ModeFiveDiscoveryOfADeviceOnTheNetwork) {
    meet(true);
    EXPECT_EQ(provision(5), std::string("success ") + kDevice + " 1") << peers_.logs();
    EXPECT_TRUE(peers_.decodedNetworks(*device_).empty());
    // Broadcast from the phone's end of the link ("SMNT_0" until the cloud's parameters arrive).
    auto log = peers_.deviceLog(*device_);
    EXPECT_NE(log.find(std::string(kDevice) + " SMNT \"SMNT_"), std::string::npos) << log;
    EXPECT_NE(log.find("from 10.77.0.1:"), std::string::npos) << log;
}

}  // namespace
