// Who speaks for a device on the broker: the owner hears a device go offline when the device's own
// connection goes, never because somebody else named it (a refused CONNECT) or logged in with its
// key after it (a session taken over). Guessing a device's key costs the broker a slow check only
// now and then, and a stranger failing from the device's address does not keep the device out.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "localcloud/plugin/SignInBackoff.h"
#include "tests/support/LocalCloudPeers.h"
#include "tests/support/RawConnections.h"

using localcloudtest::PhoneClient;
using localcloudtest::RawMqttConnection;
using nlohmann::json;

namespace {

constexpr const char* kDevice = "105B0000000000A1";
constexpr const char* kDeviceKey = "device-key-A1";
constexpr const char* kPassword = "owner-password";
const std::string kOnline = std::string("/") + kDevice + "/S-1/1/1";
const std::string kOffline = std::string("/") + kDevice + "/S-1/1/0";

std::string code(const json& reply) { return reply.value("result_code", "<none>"); }

// What the cloud logs when the broker tells it the device went online or offline.
std::string cloudHeard(bool online) {
    return std::string("localcloud: ") + kDevice + (online ? " online\n" : " offline\n");
}

class BrokerSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        peers.startBroker();
        peers.startCloud();
        owner = peers.client().makeAccountWithDevice("13800000010", kPassword, kDevice, kDeviceKey);
        ASSERT_EQ(phone.connect(peers.brokerPort(), owner, kPassword), 0) << peers.logs();
    }

    bool waitForOnline(bool online) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (peers.client().deviceOnline(owner, kDevice) == online) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::size_t heard(const std::string& topic) const {
        auto topics = phone.topics();
        return static_cast<std::size_t>(std::count(topics.begin(), topics.end(), topic));
    }

    localcloudtest::Peers peers;
    std::string owner;
    PhoneClient phone;
};

TEST_F(BrokerSessionTest, ARefusedConnectNamingTheDeviceLeavesItOnline) {
    std::size_t device = peers.startDevice(kDevice, kDeviceKey);
    ASSERT_TRUE(waitForOnline(true)) << peers.logs();
    ASSERT_TRUE(phone.waitForTopic([](const std::string& t) { return t == kOnline; }));

    // The device's id is printed on it; whoever tries it with any key, again and again, is refused.
    constexpr int kRefusals = 20;
    for (int i = 0; i < kRefusals; ++i) {
        RawMqttConnection impostor(peers.brokerPort(), kDevice, "not-the-key-" + std::to_string(i));
        EXPECT_EQ(impostor.connackCode(), 5);
        EXPECT_TRUE(impostor.closedByBroker(5.0));
    }
    // A status asked for now reaches the phone after anything the refusals made the broker say.
    std::size_t before = phone.topics().size();
    ASSERT_EQ(code(peers.client().post("/sensor/control", {{"token", owner},
                                                           {"device_id", kDevice},
                                                           {"sensor_id", "00"},
                                                           {"sensor_type", "1"},
                                                           {"control_data", R"({"value":"-1"})"}})),
              "0");
    ASSERT_TRUE(phone.waitForTopic([&](const std::string&) {
        auto topics = phone.topics();
        return std::any_of(topics.begin() + std::ptrdiff_t(before), topics.end(),
                           [](const std::string& t) { return t.rfind(std::string("/") + kDevice + "/S00/", 0) == 0; });
    })) << peers.logs();
    // Not a word about the device for the refusals: its owner heard it come online once, and so
    // did the cloud.
    EXPECT_EQ(heard(kOffline), 0u) << peers.brokerLog();
    EXPECT_EQ(heard(kOnline), 1u) << peers.brokerLog();
    EXPECT_EQ(testsupport::occurrences(peers.logs(), cloudHeard(true)), 1u) << peers.logs();
    EXPECT_EQ(peers.client().deviceOnline(owner, kDevice), true);

    // The device's own connection going, without a goodbye, still takes it offline.
    peers.killProcess(device);
    EXPECT_TRUE(phone.waitForTopic([](const std::string& t) { return t == kOffline; })) << peers.brokerLog();
    EXPECT_TRUE(waitForOnline(false));
    EXPECT_EQ(testsupport::occurrences(peers.logs(), cloudHeard(false)), 1u) << peers.logs();
}

TEST_F(BrokerSessionTest, ASecondLoginWithTheDeviceKeyTakesOverWithoutTheDeviceGoingOffline) {
    // Both connections written by hand: neither comes back by itself once dropped.
    RawMqttConnection first(peers.brokerPort(), kDevice, kDeviceKey, kOffline);
    ASSERT_EQ(first.connackCode(), 0) << peers.brokerLog();
    ASSERT_TRUE(first.publish(kOnline));
    ASSERT_TRUE(phone.waitForTopic([](const std::string& t) { return t == kOnline; }));
    ASSERT_TRUE(waitForOnline(true));

    auto second = std::make_unique<RawMqttConnection>(peers.brokerPort(), kDevice, kDeviceKey);
    ASSERT_EQ(second->connackCode(), 0);
    EXPECT_TRUE(first.closedByBroker(5.0));
    // The broker sent the first connection's will to subscribers; the device is there all the same.
    // A status from the new connection comes after whatever the takeover made the broker say.
    const std::string fields = "1,3,0,0000,0,0,0,0,0,2A,0,1A,32,0,0,0";
    ASSERT_TRUE(second->publish(std::string("/") + kDevice + "/S00/1/" + fields));
    ASSERT_TRUE(phone.waitForTopic([&](const std::string& t) { return t.find(fields) != std::string::npos; }));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string s00;
    while (s00 != "S00," + fields && std::chrono::steady_clock::now() < deadline) {
        auto list = peers.client().post("/device/list", {{"token", owner}});
        s00 = list["result_data"][0]["devices"][0].value("s00", "");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(s00, "S00," + fields);
    EXPECT_EQ(peers.client().deviceOnline(owner, kDevice), true);
    EXPECT_EQ(heard(kOffline), 0u) << peers.brokerLog();
    EXPECT_EQ(heard(kOnline), 2u) << "online again once the first connection was gone";
    // The cloud heard of no change at all.
    EXPECT_EQ(testsupport::occurrences(peers.logs(), cloudHeard(true)), 1u) << peers.logs();
    EXPECT_EQ(testsupport::occurrences(peers.logs(), cloudHeard(false)), 0u) << peers.logs();

    // The connection that took over is now the device's: its loss takes the device offline.
    second.reset();
    EXPECT_TRUE(phone.waitForTopic([](const std::string& t) { return t == kOffline; })) << peers.brokerLog();
    EXPECT_TRUE(waitForOnline(false));
}

TEST_F(BrokerSessionTest, RepeatedFailuresFromOneSourceAreRefusedWithoutTheSlowCheck) {
    using localcloud::SignInBackoff;
    constexpr int kAttempts = 40;
    auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < kAttempts; ++i) {
        RawMqttConnection guess(peers.brokerPort(), kDevice, "guess-" + std::to_string(i));
        ASSERT_EQ(guess.connackCode(), 5);
    }
    auto took = std::chrono::steady_clock::now() - began;
    // At most one check for each back-off that fits in the time the guesses took, however slow
    // the machine; each check that ran says so in the broker's log.
    std::size_t allowed = 1;
    auto wait = std::chrono::duration_cast<std::chrono::steady_clock::duration>(SignInBackoff::kFirstWait);
    for (auto spent = wait; spent <= took; spent += wait) {
        ++allowed;
        wait = std::min<std::chrono::steady_clock::duration>(wait * 2, SignInBackoff::kLongestWait);
    }
    auto checks = testsupport::occurrences(peers.brokerLog(), "localcloud: refused");
    EXPECT_GE(checks, 1u);
    EXPECT_LE(checks, std::min<std::size_t>(allowed, kAttempts / 2)) << peers.brokerLog();

    // The device from another address is let in at once: a flood does not lock it out.
    RawMqttConnection elsewhere(peers.brokerPort(), kDevice, kDeviceKey, std::nullopt, "127.0.0.2");
    EXPECT_EQ(elsewhere.connackCode(), 0) << peers.brokerLog();
    // Nor is the flooding address held back for longer than its back-off.
    std::this_thread::sleep_for(SignInBackoff::kLongestWait + std::chrono::milliseconds(100));
    RawMqttConnection later(peers.brokerPort(), kDevice, kDeviceKey);
    EXPECT_EQ(later.connackCode(), 0) << peers.brokerLog();
}

// A stranger behind the device's address (a home router's, shared) failing with the device's id
// every 20 ms, with one wrong key or a new one each time.
class Stranger {
public:
    Stranger(int port, bool rotating) : port_(port), rotating_(rotating) {
        thread_ = std::thread([this] { run(); });
    }
    ~Stranger() {
        stop_ = true;
        thread_.join();
    }
    Stranger(const Stranger&) = delete;
    Stranger& operator=(const Stranger&) = delete;

    int refusals() const { return refusals_; }

private:
    void run() {
        for (int i = 0; !stop_; ++i) {
            RawMqttConnection attempt(port_, kDevice, rotating_ ? "guess-" + std::to_string(i) : "not-the-key");
            if (attempt.connackCode() == 5) ++refusals_;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    const int port_;
    const bool rotating_;
    std::atomic<bool> stop_{false};
    std::atomic<int> refusals_{0};
    std::thread thread_;
};

TEST_F(BrokerSessionTest, TheDeviceWithItsKeyGetsInAtOnceWhileAStrangerFailsFromItsAddress) {
    auto checks = [&] { return testsupport::occurrences(peers.brokerLog(), "localcloud: refused"); };
    // The device has signed in before; then the broker starts again, and remembers nothing.
    {
        RawMqttConnection before(peers.brokerPort(), kDevice, kDeviceKey);
        ASSERT_EQ(before.connackCode(), 0) << peers.brokerLog();
    }
    peers.stopBroker();
    peers.startBroker();
    {
        // The device's first sign-in of this run, while a stranger repeats a wrong key: once the
        // stranger has been refused without a check, the address is held back.
        Stranger stranger(peers.brokerPort(), false);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((checks() == 0 || std::size_t(stranger.refusals()) <= checks()) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GT(std::size_t(stranger.refusals()), checks()) << peers.brokerLog();
        RawMqttConnection device(peers.brokerPort(), kDevice, kDeviceKey);
        EXPECT_EQ(device.connackCode(), 0) << "the first attempt\n" << peers.brokerLog();
    }
    {
        // Again, its key now known, while a stranger rotates secrets and is well into its back-off.
        std::size_t before = checks();
        Stranger stranger(peers.brokerPort(), true);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (checks() < before + 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GE(checks(), before + 2) << peers.brokerLog();
        RawMqttConnection device(peers.brokerPort(), kDevice, kDeviceKey);
        EXPECT_EQ(device.connackCode(), 0) << "the first attempt\n" << peers.brokerLog();
    }
}

}  // namespace
