// The simulated air cleaner as a device on a link: two network namespaces this test makes, the
// phone's and the device's, joined by a veth pair, the phone's default route through it. The
// test process itself enters the phone's namespace (before any thread starts) and sends real
// broadcasts and real 234.x multicast there; the simulator sniffs its veth end with a packet
// socket. Nothing leaves the two namespaces. Skipped where namespaces cannot be made.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <asio.hpp>

#include "tests/support/LinkedNamespaces.h"
#include "tests/support/LocalCloudPeers.h"
#include "tests/support/ProvisioningFrames.h"

namespace {

constexpr const char* kDevice = "105B0000000000E5";
constexpr const char* kDeviceKey = "device-key-E5";
const std::string kMulticastKey = "MulticastKey0123";
constexpr const char* kPhoneAddress = localcloudtest::LinkedNamespaces::kPhoneAddress;
constexpr const char* kDeviceAddress = localcloudtest::LinkedNamespaces::kDeviceAddress;

class ProvisioningNamespaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (link_.unavailable()) GTEST_SKIP() << *link_.unavailable();
        phoneLink_ = link_.phoneLink();

        localcloudtest::DeviceOptions options;
        options.launcher = link_.inDevice();
        options.provisioning = true;
        options.listenHost = "0.0.0.0";  // broadcasts reach only sockets bound to any address
        options.smnt = true;
        options.lengthChannel = true;
        options.multicastInterface = link_.deviceLink();
        options.multicastKey = kMulticastKey;
        options.brokerHost = kPhoneAddress;
        device_ = peers_.startDevice(kDevice, kDeviceKey, options);

        ASSERT_EQ(link_.enterPhone(), (std::vector<std::string>{phoneLink_, "lo"}));
    }

    void TearDown() override {
        if (device_) peers_.stopProcess(*device_);
    }

    std::string deviceLog() const { return peers_.deviceLog(*device_); }

    localcloudtest::LinkedNamespaces link_;
    localcloudtest::Peers peers_;
    std::string phoneLink_;
    std::optional<std::size_t> device_;
};

TEST_F(ProvisioningNamespaceTest, MulticastFramesAreReadFromTheLinkThenTheDeviceJoinsAndAnswersDiscovery) {
    // The broker and the cloud run in the phone's namespace, as the phone's peers; the device
    // reaches the broker on the phone's end of the link.
    peers_.addBrokerAddress(kPhoneAddress);
    peers_.startBroker();
    peers_.startCloud();
    ASSERT_EQ(peers_.client()
                  .local("/device/register", {{"device_id", kDevice}, {"device_key", kDeviceKey}, {"type", "1"}})
                  .value("result_code", ""),
              "0");

    asio::io_context io;
    asio::ip::udp::socket phone(io, asio::ip::udp::v4());
    phone.set_option(asio::ip::multicast::enable_loopback(false));
    phone.set_option(asio::socket_base::broadcast(true));

    auto send = [&](const std::string& frame, std::size_t length) {
        auto control = provisioningtest::elianControlAddresses(provisioningtest::kAnyDevice);
        auto data = provisioningtest::elianDataAddresses(frame);
        std::string payload(length, 'x');
        for (std::size_t round = 0; round < 3 * data.size(); ++round) {
            for (auto address : {control[round % control.size()], data[round % data.size()]}) {
                phone.send_to(asio::buffer(payload), asio::ip::udp::endpoint(asio::ip::address_v4(address), 8888));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    send(provisioningtest::elianV1Frame(kMulticastKey, provisioningtest::kAnyDevice, 9, "家里的网络", "pässwörd密码"),
         18);
    ASSERT_TRUE(peers_.waitForDeviceLog(*device_, "decoded multicast-v1")) << deviceLog();
    send(provisioningtest::elianV2Frame(kMulticastKey, provisioningtest::kAnyDevice, 9, std::string(32, 'S'),
                                        std::string(64, 'p')),
         19);
    ASSERT_TRUE(peers_.waitForDeviceLog(*device_, "decoded multicast-v2")) << deviceLog();
    auto decoded = peers_.decodedNetworks(*device_);
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].ssid, "家里的网络");
    EXPECT_EQ(decoded[0].passwordSha256, localcloudtest::passwordDigest("pässwörd密码"));
    EXPECT_EQ(decoded[1].ssid, std::string(32, 'S'));
    EXPECT_EQ(decoded[1].passwordSha256, localcloudtest::passwordDigest(std::string(64, 'p')));
    EXPECT_TRUE(peers_.waitForDeviceLog(*device_, std::string("aircleaner-sim: ") + kDevice + " online"))
        << peers_.logs();

    // Discovery by broadcast, answered from the device's address.
    phone.send_to(asio::buffer(std::string("SMNT_1,1")),
                  asio::ip::udp::endpoint(asio::ip::address_v4::broadcast(), 4000));
    std::array<char, 256> buffer{};
    asio::ip::udp::endpoint from;
    std::size_t size = phone.receive_from(asio::buffer(buffer), from);
    EXPECT_EQ(std::string(buffer.data(), size), "/105B0000000000E5/SMNT/1/1\n");
    EXPECT_EQ(from.address().to_string(), kDeviceAddress);
}

TEST_F(ProvisioningNamespaceTest, BroadcastAirKissIsEchoedToThePhone) {
    asio::io_context io;
    asio::ip::udp::socket phone(io, asio::ip::udp::endpoint(asio::ip::address_v4::any(), 10000));
    phone.set_option(asio::socket_base::broadcast(true));
    std::string zeros(600, '\0');
    auto lengths = provisioningtest::airKissPass("HomeNet", "secret12", 99);
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        phone.send_to(asio::buffer(zeros.data(), lengths[i]),
                      asio::ip::udp::endpoint(asio::ip::address_v4::broadcast(), 8300));
        if (i % 10 == 9) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::array<char, 16> buffer{};
    asio::ip::udp::endpoint from;
    std::size_t size = phone.receive_from(asio::buffer(buffer), from);
    EXPECT_EQ(std::string(buffer.data(), size), std::string(1, 99));
    EXPECT_EQ(from.address().to_string(), kDeviceAddress);
    ASSERT_TRUE(peers_.waitForDeviceLog(*device_, "decoded airkiss")) << deviceLog();
    EXPECT_EQ(peers_.decodedNetworks(*device_).at(0).passwordSha256, localcloudtest::passwordDigest("secret12"));
}

}  // namespace
