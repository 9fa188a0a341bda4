// The push channel on the whole road: the SDK signed in to the local cloud, its channel through
// the real mosquitto with the cloud's plug-in, a simulated air cleaner reporting. The broker
// restarts after the token ran out on the cloud's clock; the broker refuses the expired token,
// the refusal starts the token refresh, and the channel comes back with the new token.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/RunLoop.h"
#include "sdk/API/VLAPI.h"
#include "sdk/Account/VLToken.h"
#include "sdk/Tool/VLMqtt.h"
#include "tests/support/RoadTest.h"
#include "tests/support/SdkSignIn.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::pumpUntil;

constexpr const char* kMobile = "13800000060";
constexpr const char* kPassword = "road-pass-6";
constexpr const char* kDevice = "105B0000000000A6";
constexpr const char* kDeviceKey = "device-key-A6";

class PushRoadTest : public localcloudtest::RoadTest<> {
protected:
    void SetUp() override {
        RoadTest::SetUp();
        peers.startRoad(kMobile, kPassword, kDevice, kDeviceKey);
        localcloudtest::useLocalCloudKeys();
    }
    void TearDown() override {
        VLMqtt::receiveMessage(nullptr);
        if (VLMqtt::isConnected()) VLMqtt::disconnect();
        platform::RunLoop::runFor(0.1);
        RoadTest::TearDown();
    }

    std::string storedToken() {
        auto token = VLToken::loadToken();
        return token ? token->access_token.value_or("") : "";
    }
};

TEST_F(PushRoadTest, ChannelComesBackWithARefreshedTokenAfterTheBrokerRefusesTheExpiredOne) {
    ASSERT_TRUE(localcloudtest::signInSdk(kMobile, kPassword)) << peers.logs();
    VLMqtt::connect();
    ASSERT_TRUE(pumpUntil([] { return VLMqtt::isConnected(); }, 20.0)) << peers.logs();
    const std::string first = storedToken();

    // The token runs out on the cloud's clock, which the broker's plug-in reads too; then the
    // broker restarts, and the channel's next connection is refused.
    ASSERT_EQ(peers.client().local("/clock/advance", {{"seconds", "7300"}}).value("result_code", ""), "0");
    peers.stopBroker();
    ASSERT_TRUE(pumpUntil([] { return !VLMqtt::isConnected(); }, 10.0));
    peers.startBroker();

    ASSERT_TRUE(pumpUntil([&] { return VLMqtt::isConnected() && storedToken() != first; }, 20.0)) << peers.logs();
    const std::string fresh = storedToken();
    EXPECT_EQ(fresh.size(), 32u);
    std::string logs = peers.logs();
    EXPECT_NE(logs.find("u'" + fresh + "'"), std::string::npos) << "the channel signed in with the new token";
    EXPECT_NE(logs.find("not authorised"), std::string::npos) << "the expired token was refused first";

    // And it carries the device's status again: a control comes back as a new status record.
    // Shared with the block: deliveries already queued may run after this test body.
    auto topics = std::make_shared<std::vector<std::string>>();
    VLMqtt::receiveMessage(
        [topics](const std::string& topic, const std::shared_ptr<VLHardwareCMD>&) { topics->push_back(topic); });
    // The device, which lost the broker too, is online again after its own retry.
    auto control = [&] {
        return peers.client()
            .post("/sensor/control", {{"token", fresh},
                                      {"device_id", kDevice},
                                      {"sensor_id", "01"},
                                      {"sensor_type", "1"},
                                      {"control_data", "{\"value\":\"1\"}"}})
            .value("result_code", "");
    };
    EXPECT_TRUE(pumpUntil(
        [&] {
            if (control() == "0") return true;
            platform::RunLoop::runFor(0.1);
            return false;
        },
        20.0))
        << peers.logs();
    EXPECT_TRUE(pumpUntil(
        [&] {
            for (const auto& t : *topics) {
                if (t.rfind(std::string("/") + kDevice + "/S00/", 0) == 0) return true;
            }
            return false;
        },
        20.0))
        << peers.logs();
}

}  // namespace
