// The direct LAN text link. Timers (heartbeats every 5 s, the reconnection 2 s after a loss) run
// on the virtual clock; each step is followed by the real exchange on loopback it causes.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "sdk/VLDirectConnect/VLDirectConnect.h"
#include "tests/support/LocalCloudPeers.h"
#include "tests/support/ScriptedTCPPeer.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr const char* kDevice = "105B0000000000F8";
const std::string kIdentity = std::string("/") + kDevice + "/type/1/1\n";
const std::string kBeat = std::string("/") + kDevice + "/SPOLL/1/1";

// Accepts connections and closes each at once, without a word.
class ClosingPeer {
public:
    ClosingPeer() {
        fd_ = testsupport::listenOnLoopback(port_);
        thread_ = std::thread([this] {
            for (;;) {
                int client = ::accept(fd_, nullptr, nullptr);
                if (client < 0) return;
                ++accepted;
                ::close(client);
            }
        });
    }
    ~ClosingPeer() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    int port() const { return port_; }
    std::atomic<int> accepted{0};

private:
    int fd_ = -1, port_ = 0;
    std::thread thread_;
};

class VLDirectConnectTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        platform::Clock::useVirtual();
        link = VLDirectConnect::sharedInstance();
        statuses = platform::NotificationCenter::defaultCenter()->addObserver(
            VLDirectConnect::kStatusNotification,
            [this](const platform::Notification& n) { notes.push_back(n.userInfo); });
        events = platform::NotificationCenter::defaultCenter()->addObserver(
            VLDirectConnect::kEventNotification,
            [this](const platform::Notification& n) { notes.push_back(n.userInfo); });
    }
    void TearDown() override {
        if (link) link->stopDirectConnect();
        platform::RunLoop::runFor(0.05);
        PlatformTest::TearDown();
    }
    void connect(int port) {
        link->connectSocketOnHost(
            "127.0.0.1", static_cast<uint16_t>(port), [this] { calls.push_back("success"); },
            [this](const platform::Error& error) { calls.push_back("failure " + error.domain); });
    }
    bool waitFor(const std::function<bool()>& condition) { return testsupport::pumpUntil(condition, 5.0); }
    // Moves the clock, then lets the exchange it caused happen.
    void advance(double seconds) {
        platform::Clock::advance(seconds);
        platform::RunLoop::runFor(0.1);
    }

    std::shared_ptr<VLDirectConnect> link;
    std::vector<std::string> calls;
    std::vector<nlohmann::json> notes;
    std::unique_ptr<platform::ObserverToken> statuses, events;
};

// Beats at 0, 5 and 10 s go unanswered; at 15 s the link closes; at 17 s it is connected again and
// the device's identity reports success again.
TEST_F(VLDirectConnectTest, UnansweredHeartbeatsCloseTheLinkWhichReconnects) {
    testsupport::ScriptedTCPPeer device;
    device.setIdentity(kIdentity);
    connect(device.port());
    EXPECT_EQ(link->connectStatus(), VLDirectConnect::Connecting);
    ASSERT_TRUE(waitFor([&] { return calls.size() == 1; }));
    EXPECT_EQ(calls[0], "success");
    EXPECT_EQ(link->connectStatus(), VLDirectConnect::Identified);
    EXPECT_EQ(link->deviceId(), std::string(kDevice));
    EXPECT_EQ(link->deviceType(), std::string("1"));
    ASSERT_TRUE(device.waitFor([&] { return device.countReceived(kBeat) == 1; }));
    advance(5.0);
    ASSERT_TRUE(device.waitFor([&] { return device.countReceived(kBeat) == 2; }));
    advance(5.0);
    ASSERT_TRUE(device.waitFor([&] { return device.countReceived(kBeat) == 3; }));
    EXPECT_EQ(link->beatCount(), 3);
    advance(4.9);
    EXPECT_EQ(link->connectStatus(), VLDirectConnect::Identified);
    advance(0.1);  // 15 s: three beats without an answer
    ASSERT_TRUE(waitFor([&] { return link->isReconnecting(); }));
    EXPECT_EQ(link->connectStatus(), VLDirectConnect::Idle);
    EXPECT_EQ(device.countReceived(kBeat), 3u);
    advance(1.9);
    EXPECT_EQ(device.connections(), 1u);
    advance(0.1);  // 17 s
    ASSERT_TRUE(waitFor([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"success", "success"}));
    EXPECT_EQ(device.connections(), 2u);
    EXPECT_EQ(link->connectStatus(), VLDirectConnect::Identified);
}

TEST_F(VLDirectConnectTest, AConnectionWithoutAWordFailsOnceAndIsNotTriedAgain) {
    ClosingPeer device;
    connect(device.port());
    ASSERT_TRUE(waitFor([&] { return !calls.empty(); }));
    EXPECT_EQ(calls[0].rfind("failure ", 0), 0u);
    advance(30.0);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(device.accepted, 1);
    EXPECT_FALSE(link->isReconnecting());
    EXPECT_EQ(link->connectStatus(), VLDirectConnect::Idle);

    // Nobody listening: the same.
    calls.clear();
    connect(testsupport::freeLoopbackPort());
    ASSERT_TRUE(waitFor([&] { return !calls.empty(); }));
    advance(30.0);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(VLDirectConnectTest, StopAfterALossCancelsTheReconnection) {
    testsupport::ScriptedTCPPeer device;
    device.setIdentity(kIdentity);
    device.setReply(std::string("x"));
    device.setCloseAfterReply(true);
    connect(device.port());
    // The first heartbeat is answered and the device closes: a loss after data.
    ASSERT_TRUE(waitFor([&] { return link->isReconnecting(); }));
    link->stopDirectConnect();
    EXPECT_FALSE(link->isReconnecting());
    advance(10.0);
    EXPECT_EQ(device.connections(), 1u);
    EXPECT_EQ(link->connectStatus(), VLDirectConnect::Idle);
}

TEST_F(VLDirectConnectTest, LinesOfOneReadOneByOne) {
    testsupport::ScriptedTCPPeer device;
    // A status line before the identity has no device to name; one after it is announced; the
    // last, without a line end, too.
    device.setIdentity(std::string("/") + kDevice + "/S00/1/0,0\n" + kIdentity + "/" + kDevice + "/S00/1/1,2,3\n/" +
                       kDevice + "/SEE/1/E1");
    connect(device.port());
    ASSERT_TRUE(waitFor([&] { return notes.size() == 2; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"success"}));
    EXPECT_EQ(notes[0], (nlohmann::json{{"deviceID", kDevice}, {"MQTTData", "1,2,3\n"}, {"MQTTCMD", "S00"}}));
    EXPECT_EQ(notes[1], (nlohmann::json{{"MQTTData", "E1"}, {"deviceID", kDevice}}));
}

TEST_F(VLDirectConnectTest, IdentityRules) {
    testsupport::ScriptedTCPPeer device;
    // An id of fewer than 16 characters is no identity; a longer one is cut to 16.
    device.setIdentity(std::string("/105B00F8/type/1/1\n"));
    connect(device.port());
    ASSERT_TRUE(device.waitFor([&] { return device.connections() == 1; }));
    platform::RunLoop::runFor(0.2);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(link->connectStatus(), VLDirectConnect::Connecting);
    // A write before the identity says NO, and the line still goes out.
    EXPECT_FALSE(link->socketWriteDataWithCmd("01", "1"));
    ASSERT_TRUE(device.waitFor([&] { return device.countReceived("/(null)/S01/(null)/1\n") == 1; }));
    testsupport::LogCapture log;
    connect(device.port());
    EXPECT_TRUE(log.contains("Socket Connect: YES"));
    link->stopDirectConnect();

    testsupport::ScriptedTCPPeer longer;
    longer.setIdentity(std::string("/") + kDevice + "EXTRA/type/x/7\n");
    connect(longer.port());
    ASSERT_TRUE(waitFor([&] { return calls.size() == 1; }));
    EXPECT_EQ(link->deviceId(), std::string(kDevice));
    EXPECT_EQ(link->deviceType(), std::string("7"));
    EXPECT_TRUE(link->socketWriteDataWithCmd("03", "1"));
    ASSERT_TRUE(longer.waitFor([&] { return longer.countReceived(std::string("/") + kDevice + "/S03/7/1\n") == 1; }));
}

// The simulated air cleaner's LAN listener: a control comes back as a status line, heartbeats are
// answered, so the link stays up.
TEST_F(VLDirectConnectTest, AgainstTheSimulatedAirCleaner) {
    localcloudtest::Peers peers;
    localcloudtest::DeviceOptions options;
    options.lanPort = testsupport::freeLoopbackPort();
    options.extraArgs = {"--broker-port", "1"};
    auto sim = peers.startDevice(kDevice, "device-key-F8", options);
    connect(options.lanPort);
    ASSERT_TRUE(waitFor([&] { return calls.size() == 1; }));
    EXPECT_EQ(calls[0], "success");
    EXPECT_TRUE(link->socketWriteDataWithCmd("01", "0"));
    ASSERT_TRUE(waitFor([&] { return !notes.empty(); })) << peers.deviceLog(sim);
    EXPECT_EQ(notes[0]["deviceID"], kDevice);
    EXPECT_EQ(notes[0]["MQTTCMD"], "S00");
    std::string fields = notes[0]["MQTTData"];
    EXPECT_EQ(fields.back(), '\n');
    EXPECT_EQ(fields.substr(0, 2), "0,") << fields;  // power off, field 0
    EXPECT_TRUE(peers.waitForDeviceLog(sim, "LAN link control S01 0"));
    for (int i = 0; i < 5; ++i) advance(5.0);
    EXPECT_EQ(link->connectStatus(), VLDirectConnect::Identified);
    EXPECT_FALSE(link->isReconnecting());
    EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
