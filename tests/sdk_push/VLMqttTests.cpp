#include <atomic>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Queue.h"
#include "platform/Reachability.h"
#include "platform/RunLoop.h"
#include "sdk/Account/VLToken.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/MQTTKit/MQTTClient.h"
#include "sdk/Tool/VLMqtt.h"
#include "tests/support/ScriptedMQTTPeer.h"
#include "tests/support/SdkServerTest.h"
#include "tests/support/TestBroker.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::pumpUntil;

const std::string kToken = "0123456789abcdef0123456789abcdef";  // 32 characters
const std::string kPassword = "pw-7f3e";

void saveToken(const std::string& accessToken, const std::string& password) {
    auto token = std::make_shared<VLToken>();
    token->access_token = accessToken;
    token->password = password;
    token->setExpires_in("7200");
    VLToken::saveToken(token);
}

// Each case runs in a process of its own, so the channel is made afresh with these settings.
class VLMqttTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        reachability = std::make_shared<platform::FakeReachability>();
        platform::Reachability::setProvider(reachability);
        ::setenv("VELMORA_PUSH_HOST_TEST", "127.0.0.1", 1);
        // A refused token starts a refresh: it goes to a loopback port where nothing listens.
        std::string nobody = "127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort());
        ::setenv("VELMORA_API_HOST_TEST", nobody.c_str(), 1);
        ::setenv("VELMORA_API_HOST_PRODUCTION", nobody.c_str(), 1);
        auto manager = VLAPIManager::shareAPIManager();
        manager->setCompanyID("105B");
        manager->setIsShowLog(true);
        connected = platform::NotificationCenter::defaultCenter()->addObserver(
            VLMqttConnectedNotification, [this](const platform::Notification&) { ++notifications; });
    }
    void TearDown() override {
        if (VLMqtt::isConnected()) VLMqtt::disconnect();
        platform::RunLoop::runFor(0.1);
        PlatformTest::TearDown();
    }
    void usePort(int port) { ::setenv("VELMORA_PUSH_PORT", std::to_string(port).c_str(), 1); }

    std::shared_ptr<platform::FakeReachability> reachability;
    std::unique_ptr<platform::ObserverToken> connected;
    std::atomic<int> notifications{0};
};

// Through the real broker: protocol 3.1, the company id, the stored token as user name, a clean
// session and keepalive 60; the connection is announced.
TEST_F(VLMqttTest, ConnectsToTheBrokerWithTheStoredToken) {
    testsupport::TestBroker broker;
    usePort(broker.port());
    saveToken(kToken, kPassword);
    testsupport::LogCapture log;
    VLMqtt::connect();
    ASSERT_TRUE(pumpUntil([] { return VLMqtt::isConnected(); }, 5.0)) << broker.log();
    ASSERT_TRUE(pumpUntil([&] { return notifications == 1; }, 2.0));
    EXPECT_EQ(broker.countInLog("as 105B (p1, c1, k60, u'" + kToken + "')"), 1u) << broker.log();
    EXPECT_EQ(VLMqtt::client()->port(), broker.port());
    EXPECT_TRUE(log.contains("MQTT will connect to server,token:***,password:***"));
    EXPECT_TRUE(log.contains("MQTT did connect"));

    VLMqtt::connect();
    EXPECT_TRUE(log.contains("MQTT have connected,token:***,password:***"));
    EXPECT_EQ(log.joined().find(kToken), std::string::npos) << "the token never reaches the log";
    EXPECT_EQ(log.joined().find(kPassword), std::string::npos) << "the password never reaches the log";
}

// A broker that goes away and comes back has the channel again within about two seconds, with
// one connection only, and the connection is announced again.
TEST_F(VLMqttTest, BrokerRestartIsFollowedByOneReconnect) {
    testsupport::TestBroker broker;
    usePort(broker.port());
    saveToken(kToken, kPassword);
    VLMqtt::connect();
    ASSERT_TRUE(pumpUntil([&] { return VLMqtt::isConnected() && notifications == 1; }, 5.0));
    broker.stop();
    ASSERT_TRUE(pumpUntil([] { return !VLMqtt::isConnected(); }, 5.0));
    platform::RunLoop::runFor(1.5);
    broker.start();
    auto restarted = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntil([&] { return VLMqtt::isConnected() && notifications == 2; }, 5.0)) << broker.log();
    EXPECT_LT(std::chrono::steady_clock::now() - restarted, std::chrono::milliseconds(2500));
    platform::RunLoop::runFor(2.0);
    EXPECT_EQ(broker.countInLog("New client connected"), 1u) << broker.log();
    EXPECT_EQ(broker.countInLog("as 105B (p1, c1, k60, u'" + kToken + "')"), 1u) << broker.log();
}

// 31 characters are too few; 32 are enough.
TEST_F(VLMqttTest, TokenShorterThan32CharactersIsRefused) {
    testsupport::ScriptedMQTTPeer peer;
    usePort(peer.port());
    testsupport::LogCapture log;
    VLMqtt::connect();  // no token at all
    EXPECT_TRUE(log.contains("MQTT connect error,token:(null),password:(null)"));
    saveToken(kToken.substr(1), kPassword);
    VLMqtt::connect();
    EXPECT_TRUE(log.contains("MQTT connect error,token:***,password:***"));
    EXPECT_FALSE(peer.waitForConnects(1, 1.5));
    EXPECT_FALSE(log.contains("MQTT will connect"));

    saveToken(kToken, kPassword);
    VLMqtt::connect();
    ASSERT_TRUE(peer.waitForConnects(1, 5.0));
    auto connect = peer.connects().front();
    EXPECT_EQ(connect.protocolName, "MQIsdp");
    EXPECT_EQ(connect.protocolLevel, 3);
    EXPECT_EQ(connect.clientId, "105B");
    EXPECT_EQ(connect.username, kToken);
    EXPECT_EQ(connect.password, kPassword);
    EXPECT_TRUE(connect.cleanSession);
    EXPECT_EQ(connect.keepAlive, 60);
    EXPECT_EQ(log.joined().find(kPassword), std::string::npos);
}

// Two connects within one second start one attempt; after the second has passed, another.
TEST_F(VLMqttTest, OneAttemptPerSecondWhileUnanswered) {
    platform::Clock::useVirtual();
    usePort(testsupport::freeLoopbackPort());  // nothing answers there
    saveToken(kToken, kPassword);
    testsupport::LogCapture log;
    auto attempts = [&] {
        size_t n = 0;
        for (const auto& line : log.lines()) n += line.find("MQTT will connect to server") != std::string::npos;
        return n;
    };
    VLMqtt::connect();
    VLMqtt::connect();
    EXPECT_EQ(attempts(), 1u);
    platform::Clock::advance(0.9);
    VLMqtt::connect();
    EXPECT_EQ(attempts(), 1u);
    platform::Clock::advance(0.2);
    VLMqtt::connect();
    EXPECT_EQ(attempts(), 2u);
    EXPECT_FALSE(VLMqtt::isConnected());
}

// A token refreshed while the channel is refused is the one the next attempt uses.
TEST_F(VLMqttTest, RefreshedTokenIsUsedByTheNextAttempt) {
    const std::string refreshed = "fedcba9876543210fedcba9876543210";
    testsupport::TestBroker broker({{refreshed, kPassword}});
    usePort(broker.port());
    saveToken(kToken, kPassword);
    VLMqtt::connect();
    ASSERT_TRUE(pumpUntil([&] { return broker.countInLog("not authorised") >= 1; }, 5.0)) << broker.log();
    EXPECT_FALSE(VLMqtt::isConnected());
    saveToken(refreshed, kPassword);
    auto saved = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntil([] { return VLMqtt::isConnected(); }, 5.0)) << broker.log();
    EXPECT_LT(std::chrono::steady_clock::now() - saved, std::chrono::milliseconds(2500));
    EXPECT_EQ(broker.countInLog("u'" + refreshed + "'"), 1u) << broker.log();
}

// Another account signs in on a live link: the link is made again with its token, so the previous
// account's devices are no longer heard; the same token again leaves the link alone.
TEST_F(VLMqttTest, ASignInWithAnotherTokenRenewsALiveLink) {
    testsupport::ScriptedMQTTPeer peer;
    usePort(peer.port());
    saveToken(kToken, kPassword);
    VLMqtt::connect();
    ASSERT_TRUE(peer.waitForConnects(1, 5.0));
    ASSERT_TRUE(pumpUntil([] { return VLMqtt::isConnected(); }, 5.0));
    testsupport::LogCapture log;
    VLMqtt::connect();
    EXPECT_TRUE(log.contains("MQTT have connected"));
    EXPECT_FALSE(peer.waitForConnects(2, 1.0));

    const std::string other = "fedcba9876543210fedcba9876543210";
    saveToken(other, "other-pw");
    VLMqtt::connect();
    ASSERT_TRUE(peer.waitForConnects(2, 5.0));
    EXPECT_EQ(peer.connects().back().username, other);
    EXPECT_EQ(peer.connects().back().password, "other-pw");
    EXPECT_TRUE(log.contains("MQTT will reconnect with the new token,token:***,password:***"));
    ASSERT_TRUE(pumpUntil([] { return VLMqtt::isConnected(); }, 5.0));
    VLMqtt::connect();
    EXPECT_FALSE(peer.waitForConnects(3, 1.5));
}

// The channel against a broker that refuses the stored token, with the cloud's refresh behind it.
class VLMqttRefreshTest : public testsupport::SdkServerTest {
protected:
    void SetUp() override {
        SdkServerTest::SetUp();
        ::setenv("VELMORA_PUSH_PORT", std::to_string(peer.port()).c_str(), 1);
        saveToken(kToken, kPassword);
        manager->setToken(kToken);
        peer.setConnackCode(5);
    }
    void TearDown() override {
        if (VLMqtt::isConnected()) VLMqtt::disconnect();
        platform::RunLoop::runFor(0.1);
        SdkServerTest::TearDown();
    }
    size_t refreshes() const { return server->requests(api("/user/refresh_token")).size(); }

    testsupport::ScriptedMQTTPeer peer;
};

// A refusal of the stored token starts the single refresh; the next attempt signs in with the new
// token, and refusals of the replaced token start nothing more.
TEST_F(VLMqttRefreshTest, RefusedTokenIsRefreshedAndTheNextAttemptUsesTheNewOne) {
    const std::string fresh = "fedcba9876543210fedcba9876543210";
    reply("/user/refresh_token", "0", {{"access_token", fresh}, {"expires_in", "7200"}});
    VLMqtt::connect();
    ASSERT_TRUE(pumpUntil([&] { return refreshes() == 1; }, 5.0));
    EXPECT_EQ(server->requests(api("/user/refresh_token")).at(0).form.at("token"), kToken);
    ASSERT_TRUE(pumpUntil([&] { return VLToken::loadToken()->access_token == fresh; }, 5.0));
    peer.setConnackCode(0);
    ASSERT_TRUE(pumpUntil([] { return VLMqtt::isConnected(); }, 5.0));
    auto connects = peer.connects();
    EXPECT_EQ(connects.front().username, kToken);
    EXPECT_EQ(connects.back().username, fresh);
    EXPECT_EQ(connects.back().password, kPassword) << "the password stays with the refreshed token";
    EXPECT_EQ(refreshes(), 1u);
}

// A token the cloud will not refresh is not sent again at every refusal: only a sign-in helps.
TEST_F(VLMqttRefreshTest, TokenTheCloudWillNotRefreshIsNotSentAgain) {
    reply("/user/refresh_token", "10013", nullptr, "token already refreshed");
    VLMqtt::connect();
    ASSERT_TRUE(pumpUntil([&] { return refreshes() == 1; }, 5.0));
    ASSERT_TRUE(peer.waitForConnects(4, 10.0));
    platform::RunLoop::runFor(0.2);
    EXPECT_EQ(refreshes(), 1u);
    EXPECT_FALSE(VLMqtt::isConnected());
}

struct Delivery {
    std::string topic;
    std::shared_ptr<VLHardwareCMD> command;
    bool onMain = false;
};

// Messages come without any subscription, reach the block installed last on the main queue with
// the topic read into a command, and topics that are no device message path are dropped.
TEST_F(VLMqttTest, MessagesReachTheLastInstalledBlockOnTheMainQueue) {
    testsupport::ScriptedMQTTPeer peer;
    usePort(peer.port());
    saveToken(kToken, kPassword);
    VLMqtt::connect();
    ASSERT_TRUE(pumpUntil([] { return VLMqtt::isConnected(); }, 5.0));

    std::vector<Delivery> first, last;
    std::thread screen([&] {
        VLMqtt::receiveMessage([&](const std::string& topic, const std::shared_ptr<VLHardwareCMD>& command) {
            first.push_back({topic, command, platform::isMainThread()});
        });
    });
    screen.join();
    VLMqtt::receiveMessage([&](const std::string& topic, const std::shared_ptr<VLHardwareCMD>& command) {
        last.push_back({topic, command, platform::isMainThread()});
    });

    for (const char* malformed : {"/D/S00", "no-slashes", "/a/b/c", "/", "//S01/1/1", "////", "/D//1/1", "/D/S/1/1"}) {
        ASSERT_TRUE(peer.publish(malformed, "x"));
    }
    ASSERT_TRUE(peer.publish("/0123456789ABCDEF/S00/1/1,3,0,0000,0,1,0,1,0,23,0,1A,37", "ignored"));
    ASSERT_TRUE(peer.publish("/0123456789ABCDEF/S-1/1/0"));
    ASSERT_TRUE(pumpUntil([&] { return last.size() == 2; }, 5.0));
    platform::RunLoop::runFor(0.2);
    EXPECT_TRUE(first.empty());
    ASSERT_EQ(last.size(), 2u);
    EXPECT_TRUE(last[0].onMain);
    EXPECT_EQ(last[0].command->deviceID, "0123456789ABCDEF");
    EXPECT_EQ(last[0].command->sensorID, "00");
    EXPECT_EQ(last[0].command->data, "1,3,0,0000,0,1,0,1,0,23,0,1A,37");
    EXPECT_EQ(last[1].command->sensorID, "-1");
    EXPECT_EQ(last[1].command->data, "0");

    // A control character makes the topic unreadable for the library, which drops the link; the
    // channel connects again and goes on delivering.
    ASSERT_TRUE(peer.publish("/0123456789ABCDEF/S-1/1/1\n"));
    ASSERT_TRUE(peer.waitForConnects(2, 3.0));
    ASSERT_TRUE(pumpUntil([] { return VLMqtt::isConnected(); }, 3.0));
    ASSERT_TRUE(peer.publish("/0123456789ABCDEF/S-1/1/1"));
    ASSERT_TRUE(pumpUntil([&] { return last.size() == 3; }, 5.0));
    EXPECT_EQ(last[2].command->data, "1");
}

TEST_F(VLMqttTest, PayloadBlockReceivesThePayloadBytes) {
    testsupport::ScriptedMQTTPeer peer;
    usePort(peer.port());
    saveToken(kToken, kPassword);
    VLMqtt::connect();
    ASSERT_TRUE(pumpUntil([] { return VLMqtt::isConnected(); }, 5.0));
    std::vector<uint8_t> payload;
    std::string sensor;
    VLMqtt::receive(
        [&](const std::string&, const std::vector<uint8_t>& bytes, const std::shared_ptr<VLHardwareCMD>& command) {
            payload = bytes;
            sensor = command->sensorID.value_or("");
        });
    ASSERT_TRUE(peer.publish("/D/S02/1/3", std::vector<uint8_t>{0xFF, 0x00, 0x41}));
    ASSERT_TRUE(pumpUntil([&] { return !payload.empty(); }, 5.0));
    EXPECT_EQ(payload, (std::vector<uint8_t>{0xFF, 0x00, 0x41}));
    EXPECT_EQ(sensor, "02");
}

// Returning to the foreground announces a live link instead of reconnecting, and connects a
// channel that is down.
TEST_F(VLMqttTest, ForegroundAnnouncesALiveLinkAndConnectsADeadOne) {
    testsupport::ScriptedMQTTPeer peer;
    usePort(peer.port());
    saveToken(kToken, kPassword);
    VLMqtt::sharedVLMqtt();
    platform::Application::shared()->enterForeground();
    ASSERT_TRUE(peer.waitForConnects(1, 5.0)) << "a channel that is down connects";
    ASSERT_TRUE(pumpUntil([&] { return VLMqtt::isConnected() && notifications == 1; }, 5.0));

    platform::Application::shared()->enterBackground();
    platform::Application::shared()->enterForeground();
    EXPECT_EQ(notifications, 2);
    EXPECT_FALSE(peer.waitForConnects(2, 1.5)) << "a live link is kept";
}

// The first report is the state at the start and does nothing; a later report of a usable
// network renews the link even while connected; "not reachable" does nothing.
TEST_F(VLMqttTest, NetworkComingBackRenewsTheLink) {
    testsupport::ScriptedMQTTPeer peer;
    usePort(peer.port());
    saveToken(kToken, kPassword);
    VLMqtt::sharedVLMqtt();
    platform::RunLoop::runFor(0.2);  // the first report
    VLMqtt::connect();
    ASSERT_TRUE(pumpUntil([] { return VLMqtt::isConnected(); }, 5.0));
    EXPECT_EQ(peer.connects().size(), 1u);

    reachability->set(platform::ReachabilityStatus::NotReachable, platform::DataNetworkType::None);
    EXPECT_FALSE(peer.waitForConnects(2, 1.0));
    reachability->set(platform::ReachabilityStatus::ViaWiFi, platform::DataNetworkType::WiFi);
    ASSERT_TRUE(pumpUntil([&] { return peer.connects().size() == 2; }, 3.0));
    ASSERT_TRUE(pumpUntil([] { return VLMqtt::isConnected(); }, 5.0));
    platform::RunLoop::runFor(1.5);
    EXPECT_EQ(peer.connects().size(), 2u) << "one renewal, one loop";
}

TEST_F(VLMqttTest, NetworkReportsDoNothingWithoutAToken) {
    testsupport::ScriptedMQTTPeer peer;
    usePort(peer.port());
    VLMqtt::sharedVLMqtt();
    platform::RunLoop::runFor(0.2);
    reachability->set(platform::ReachabilityStatus::NotReachable, platform::DataNetworkType::None);
    reachability->set(platform::ReachabilityStatus::ViaWWAN, platform::DataNetworkType::G4);
    EXPECT_FALSE(peer.waitForConnects(1, 1.0));
}

TEST_F(VLMqttTest, PushPortSetting) {
    ::unsetenv("VELMORA_PUSH_PORT");
    EXPECT_EQ(VLMqtt::pushPort(), 1886);
    for (const char* bad : {"", "x", "0", "65536", "12ab"}) {
        ::setenv("VELMORA_PUSH_PORT", bad, 1);
        EXPECT_EQ(VLMqtt::pushPort(), 1886) << bad;
    }
    ::setenv("VELMORA_PUSH_PORT", "18860", 1);
    EXPECT_EQ(VLMqtt::pushPort(), 18860);
}

TEST_F(VLMqttTest, DisconnectEndsTheLink) {
    testsupport::ScriptedMQTTPeer peer;
    usePort(peer.port());
    saveToken(kToken, kPassword);
    testsupport::LogCapture log;
    VLMqtt::disconnect();
    EXPECT_TRUE(log.contains("MQTT is not connected"));
    VLMqtt::connect();
    ASSERT_TRUE(pumpUntil([] { return VLMqtt::isConnected(); }, 5.0));
    VLMqtt::disconnect();
    ASSERT_TRUE(pumpUntil([&] { return log.contains("MQTT did disconnect"); }, 5.0));
    EXPECT_FALSE(VLMqtt::isConnected());
    EXPECT_FALSE(peer.waitForConnects(2, 1.5));
}

}  // namespace
