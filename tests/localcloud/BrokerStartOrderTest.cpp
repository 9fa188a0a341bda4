// The cloud's broker link and the simulated air cleaner against a broker that comes late, goes
// away and comes back: both connect whenever it is there, and the device says goodbye cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/support/LocalCloudPeers.h"

using nlohmann::json;

namespace {

constexpr const char* kDevice = "105B0000000000A1";
constexpr const char* kDeviceKey = "device-key-A1";

std::string code(const json& reply) { return reply.value("result_code", reply.dump()); }

class BrokerStartOrderTest : public ::testing::Test {
protected:
    // A control goes through only while the cloud's link is up and the device is online.
    bool controlGoesThrough(double seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            auto reply = peers.client().post("/sensor/control", {{"token", owner},
                                                                 {"device_id", kDevice},
                                                                 {"sensor_id", "06"},
                                                                 {"sensor_type", "1"},
                                                                 {"control_data", R"({"value":"1"})"}});
            if (code(reply) == "0") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    localcloudtest::Peers peers;
    std::string owner;
};

TEST_F(BrokerStartOrderTest, CloudAndDeviceStartedBeforeTheBrokerConnectOnceItComes) {
    peers.startCloud();
    owner = peers.client().makeAccountWithDevice("13800000030", "pw", kDevice, kDeviceKey);
    peers.startDevice(kDevice, kDeviceKey);
    // Both find nobody listening, more than once.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(code(peers.client().post("/sensor/control", {{"token", owner},
                                                           {"device_id", kDevice},
                                                           {"sensor_id", "06"},
                                                           {"sensor_type", "1"},
                                                           {"control_data", R"({"value":"1"})"}})),
              "20004");

    peers.startBroker();
    EXPECT_TRUE(controlGoesThrough(15.0)) << peers.logs();

    // And again after the broker went away and came back.
    peers.stopBroker();
    peers.startBroker();
    EXPECT_TRUE(controlGoesThrough(15.0)) << peers.logs();
}

TEST_F(BrokerStartOrderTest, DeviceSaysOfflineAndDisconnectsCleanlyWhenStopped) {
    peers.startBroker();
    peers.startCloud();
    owner = peers.client().makeAccountWithDevice("13800000031", "pw", kDevice, kDeviceKey);
    localcloudtest::PhoneClient phone;
    ASSERT_EQ(phone.connect(peers.brokerPort(), owner, "pw"), 0);
    const std::string offline = std::string("/") + kDevice + "/S-1/1/0";
    for (int round = 1; round <= 5; ++round) {
        std::size_t device = peers.startDevice(kDevice, kDeviceKey);
        ASSERT_TRUE(controlGoesThrough(15.0)) << peers.logs();
        peers.stopProcess(device);
        auto offlines = [&] {
            auto topics = phone.topics();
            return std::count(topics.begin(), topics.end(), offline);
        };
        ASSERT_TRUE(phone.waitForTopic([&](const std::string&) { return offlines() >= round; })) << peers.logs();
        // Its own goodbye, not the will the broker sends for a broken link.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(offlines(), round);
    }
    std::string logs = peers.logs();
    EXPECT_EQ(logs.find(std::string("Client ") + kDevice + " closed its connection"), std::string::npos) << logs;
}

}  // namespace
