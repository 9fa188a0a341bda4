// The cloud's broker link and the simulated air cleaner against a broker that comes late, goes
// away and comes back: both connect whenever it is there, and the device says goodbye cleanly.
// Whatever stops and starts, in whatever order, the cloud's device list says a device is online
// exactly when the broker has it connected and online.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "tests/support/LocalCloudPeers.h"

using nlohmann::json;

namespace {

constexpr const char* kDevice = "105B0000000000A1";
constexpr const char* kDeviceKey = "device-key-A1";

std::string code(const json& reply) { return reply.value("result_code", reply.dump()); }

// The ozone switch as the control screens send it; the cloud's result code.
std::string sendControl(localcloudtest::Peers& peers, const std::string& owner) {
    return code(peers.client().post("/sensor/control", {{"token", owner},
                                                        {"device_id", kDevice},
                                                        {"sensor_id", "06"},
                                                        {"sensor_type", "1"},
                                                        {"control_data", R"({"value":"1"})"}}));
}

class BrokerStartOrderTest : public ::testing::Test {
protected:
    // A control goes through only while the cloud's link is up and the device is online.
    bool controlGoesThrough(double seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            if (sendControl(peers, owner) == "0") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    localcloudtest::Peers peers;
    std::string owner;
};

// The demo device and a witness, each of its own account: once the witness is listed online after
// the cloud's start (or after it was listed offline with the broker gone), the cloud has heard
// from the broker, and whatever the demo device is listed as is what the broker said.
class OnlineTruthTest : public ::testing::Test {
protected:
    static constexpr const char* kWitness = "105B0000000000B2";
    static constexpr const char* kWitnessKey = "device-key-B2";

    void SetUp() override {
        peers.startBroker();
        peers.startCloud();
        owner = peers.client().makeAccountWithDevice("13800000032", "pw", kDevice, kDeviceKey);
        witnessOwner = peers.client().makeAccountWithDevice("13800000033", "pw", kWitness, kWitnessKey);
        device = peers.startDevice(kDevice, kDeviceKey);
        witness = peers.startDevice(kWitness, kWitnessKey);
        ASSERT_TRUE(listedAs(true)) << peers.logs();
    }

    // Whether the cloud's device list comes to show the witness as `online`.
    bool witnessListedAs(bool online) { return listedAs(witnessOwner, kWitness, online); }

    // Whether the cloud's device list comes to show the demo device as `online`, the witness
    // listed online.
    bool listedAs(bool online) { return witnessListedAs(true) && listedAs(owner, kDevice, online); }

    // The demo device as listed once the witness is: what the broker told the cloud.
    std::optional<bool> listedOnceHeard() {
        EXPECT_TRUE(witnessListedAs(true)) << peers.logs();
        return peers.client().deviceOnline(owner, kDevice);
    }

    bool listedAs(const std::string& token, const std::string& deviceId, bool online) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (peers.client().deviceOnline(token, deviceId) != online) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    localcloudtest::Peers peers;
    std::string owner, witnessOwner;
    std::size_t device = 0, witness = 0;
};

TEST_F(OnlineTruthTest, AllStoppedTogetherThenBrokerAndCloudWithoutTheDevice) {
    peers.stopAll();
    peers.startBroker();
    peers.startCloud();
    witness = peers.startDevice(kWitness, kWitnessKey);
    EXPECT_EQ(listedOnceHeard(), false) << peers.logs();
    // And the control a tap on it sends is refused as for a device offline, not answered with a
    // success nobody acts on.
    EXPECT_EQ(sendControl(peers, owner), "20004");

    device = peers.startDevice(kDevice, kDeviceKey);
    EXPECT_TRUE(listedAs(true)) << peers.logs();
}

TEST_F(OnlineTruthTest, TheCloudAloneStoppedAndStartedUnderARunningBroker) {
    // The device leaves while the cloud is away: the cloud starts knowing nothing of its goodbye.
    peers.stopCloud();
    peers.stopProcess(device);
    peers.startCloud();
    EXPECT_EQ(listedOnceHeard(), false) << peers.logs();

    // The device comes while the cloud is away: the cloud learns it from the broker.
    peers.stopCloud();
    device = peers.startDevice(kDevice, kDeviceKey);
    ASSERT_TRUE(peers.waitForDeviceLog(device, std::string("aircleaner-sim: ") + kDevice + " online"));
    peers.startCloud();
    EXPECT_TRUE(listedAs(true)) << peers.logs();

    // And a cloud restarted while the device stays on the broker.
    peers.stopCloud();
    peers.startCloud();
    EXPECT_TRUE(listedAs(true)) << peers.logs();
}

TEST_F(OnlineTruthTest, TheDeviceKilled) {
    // With the cloud there: the broker sees the link break.
    peers.killProcess(device);
    EXPECT_TRUE(listedAs(false)) << peers.logs();

    // With the cloud away.
    device = peers.startDevice(kDevice, kDeviceKey);
    ASSERT_TRUE(listedAs(true)) << peers.logs();
    peers.stopCloud();
    peers.killProcess(device);
    peers.startCloud();
    EXPECT_EQ(listedOnceHeard(), false) << peers.logs();
}

TEST_F(OnlineTruthTest, TheBrokerStoppedAndStartedUnderTheCloud) {
    // The device comes back to the new broker and says so.
    peers.stopBroker();
    peers.startBroker();
    EXPECT_TRUE(listedAs(true)) << peers.logs();

    // With the broker gone nothing is connected; the device goes while it is away, and the new
    // broker has never heard of it.
    peers.killBroker();
    EXPECT_TRUE(witnessListedAs(false)) << peers.logs();
    EXPECT_EQ(peers.client().deviceOnline(owner, kDevice), false);
    peers.killProcess(device);
    peers.startBroker();
    EXPECT_EQ(listedOnceHeard(), false) << peers.logs();
}

TEST_F(BrokerStartOrderTest, CloudAndDeviceStartedBeforeTheBrokerConnectOnceItComes) {
    peers.startCloud();
    owner = peers.client().makeAccountWithDevice("13800000030", "pw", kDevice, kDeviceKey);
    peers.startDevice(kDevice, kDeviceKey);
    // Both find nobody listening, more than once.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(sendControl(peers, owner), "20004");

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
