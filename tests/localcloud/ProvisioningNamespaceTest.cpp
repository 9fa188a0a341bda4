// The simulated air cleaner as a device on a link: two network namespaces this test makes, the
// phone's and the device's, joined by a veth pair, the phone's default route through it. The
// test process itself enters the phone's namespace (before any thread starts) and sends real
// broadcasts and real 234.x multicast there; the simulator sniffs its veth end with a packet
// socket. Nothing leaves the two namespaces. Skipped where namespaces cannot be made.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include <asio.hpp>

#include "tests/localcloud/ProvisioningFrames.h"
#include "tests/localcloud/support/LocalCloudPeers.h"

namespace {

constexpr const char* kDevice = "105B0000000000E5";
constexpr const char* kDeviceKey = "device-key-E5";
const std::string kMulticastKey = "MulticastKey0123";
constexpr const char* kPhoneAddress = "10.77.0.1";
constexpr const char* kDeviceAddress = "10.77.0.2";

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

class ProvisioningNamespaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string id = std::to_string(::getpid());
        phoneNs_ = "lcphone" + id;
        deviceNs_ = "lcdevice" + id;
        phoneLink_ = "lcp" + id;
        deviceLink_ = "lcd" + id;
        if (run("ip netns add " + phoneNs_) != 0) GTEST_SKIP() << "ip netns add is not permitted here";
        made_.push_back(phoneNs_);
        ASSERT_EQ(run("ip netns add " + deviceNs_), 0);
        made_.push_back(deviceNs_);
        // Made inside the phone's namespace with its peer in the device's: never on the host.
        if (run("ip -n " + phoneNs_ + " link add " + phoneLink_ + " type veth peer name " + deviceLink_ + " netns " +
                deviceNs_) != 0) {
            GTEST_SKIP() << "veth pairs cannot be made here";
        }
        for (const auto& command : {
                 "ip -n " + phoneNs_ + " link set lo up",
                 "ip -n " + phoneNs_ + " addr add " + kPhoneAddress + "/24 dev " + phoneLink_,
                 "ip -n " + phoneNs_ + " link set " + phoneLink_ + " up",
                 "ip -n " + phoneNs_ + " route add default via " + kDeviceAddress,
                 "ip -n " + deviceNs_ + " link set lo up",
                 "ip -n " + deviceNs_ + " addr add " + kDeviceAddress + "/24 dev " + deviceLink_,
                 "ip -n " + deviceNs_ + " link set " + deviceLink_ + " up",
             }) {
            ASSERT_EQ(run(command), 0) << command;
        }

        localcloudtest::DeviceOptions options;
        options.launcher = {"ip", "netns", "exec", deviceNs_};
        options.provisioning = true;
        options.listenHost = "0.0.0.0";  // broadcasts reach only sockets bound to any address
        options.smnt = true;
        options.lengthChannel = true;
        options.multicastInterface = deviceLink_;
        options.multicastKey = kMulticastKey;
        options.brokerHost = kPhoneAddress;
        device_ = peers_.startDevice(kDevice, kDeviceKey, options);

        enterPhoneNamespace();
    }

    void TearDown() override {
        if (home_ >= 0) {
            ::setns(home_, CLONE_NEWNET);
            ::close(home_);
        }
        if (device_) peers_.stopProcess(*device_);
        for (const auto& name : made_) run("ip netns del " + name);
    }

    void enterPhoneNamespace() {
        home_ = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        int phone = ::open(("/run/netns/" + phoneNs_).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(phone, 0);
        ASSERT_EQ(::setns(phone, CLONE_NEWNET), 0);
        ::close(phone);
        std::set<std::string> seen;
        if (auto* interfaces = ::if_nameindex()) {
            for (auto* i = interfaces; i->if_index != 0; ++i) seen.insert(i->if_name);
            ::if_freenameindex(interfaces);
        }
        ASSERT_EQ(seen, (std::set<std::string>{"lo", phoneLink_}));
    }

    std::string deviceLog() const { return peers_.deviceLog(*device_); }

    localcloudtest::Peers peers_;
    std::string phoneNs_, deviceNs_, phoneLink_, deviceLink_;
    std::vector<std::string> made_;
    std::optional<std::size_t> device_;
    int home_ = -1;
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
