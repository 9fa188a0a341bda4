// The simulated air cleaner's provisioning receivers as a phone meets them on loopback: the
// length channel (AirKiss with its echo, SmartLink 600, both mixed), SMNT discovery before and
// after joining, the LAN link; then the join to the broker.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include <asio.hpp>

#include "tests/support/LocalCloudPeers.h"
#include "tests/support/ProvisioningFrames.h"

using localcloudtest::DeviceOptions;
using provisioningtest::Lengths;

namespace {

// Starts the simulated air cleaner as a child process on loopback, with a UDP socket standing in
// for the phone. The fixture binds that socket first and hands its port to the device as the echo
// port, so whatever the device echoes comes back to the socket that receive() reads. Tests may
// change `options` before calling startDevice, and they must: the device takes its options at
// start. Each test feeds length patterns or SMNT texts in, then reads replies and the networks the
// device logged as decoded.
constexpr const char* kDevice = "105B0000000000D4";
constexpr const char* kDeviceKey = "device-key-D4";

class ProvisioningSimulatorTest : public ::testing::Test {
protected:
    // The phone's side: one UDP socket on the echo port, sending lengths and SMNT texts from it.
    ProvisioningSimulatorTest() : phone(io, asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        options.provisioning = true;
        options.lengthChannel = true;
        options.lengthPort = testsupport::freeLoopbackPort();
        // Echoes go to the phone's own port, which is why receive() on `phone` sees them.
        options.echoPort = phone.local_endpoint().port();
        options.smnt = true;
        options.smntPort = testsupport::freeLoopbackPort();
    }

    void sendLengths(const Lengths& lengths) {
        // Only each datagram's size carries the pattern, never its bytes, so every length in
        // `lengths` must be at most 600.
        static const std::string zeros(600, '\0');
        asio::ip::udp::endpoint device(asio::ip::make_address("127.0.0.1"),
                                       static_cast<unsigned short>(options.lengthPort));
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            phone.send_to(asio::buffer(zeros.data(), lengths[i]), device);
            // As the phone does, a pause after every tenth: the device's buffer is finite too.
            if (i % 10 == 9) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Every datagram that reaches the phone's socket within `seconds`.
    std::vector<std::string> receive(double seconds) {
        std::vector<std::string> got;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::array<char, 512> buffer{};
        while (std::chrono::steady_clock::now() < deadline) {
            // The loop polls instead of blocking, so it always runs the full window, gathers every
            // reply, and still returns when nothing arrives.
            if (phone.available() == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            asio::ip::udp::endpoint from;
            // The count returned by receive_from sets the string's size; a datagram longer than
            // 512 bytes would be cut short.
            got.emplace_back(buffer.data(), phone.receive_from(asio::buffer(buffer), from));
        }
        return got;
    }

    std::vector<std::string> askSmnt(const std::string& text) {
        phone.send_to(asio::buffer(text), asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"),
                                                                  static_cast<unsigned short>(options.smntPort)));
        // An empty result means no reply within half a second.
        return receive(0.5);
    }

    void expectDecoded(std::size_t device, const std::string& method, const std::string& ssid,
                       const std::string& password) {
        ASSERT_TRUE(peers.waitForDeviceLog(device, "decoded " + method)) << peers.deviceLog(device);
        auto decoded = peers.decodedNetworks(device);
        ASSERT_FALSE(decoded.empty());
        EXPECT_EQ(decoded.front().method, method);
        EXPECT_EQ(decoded.front().ssid, ssid);
        EXPECT_EQ(decoded.front().passwordSha256, localcloudtest::passwordDigest(password));
        // This counts bytes, not characters: "pässwörd密码" has 6 ASCII bytes, plus 2 each for ä and
        // ö and 3 each for the two CJK characters, so 16.
        EXPECT_EQ(decoded.front().passwordBytes, password.size());
        // This is skipped for an empty password, because find("") would return 0 and always match.
        if (!password.empty()) {
            EXPECT_EQ(peers.deviceLog(device).find(password), std::string::npos);
        }
    }

    localcloudtest::Peers peers;
    asio::io_context io;
    asio::ip::udp::socket phone;
    DeviceOptions options;
};

TEST_F(ProvisioningSimulatorTest, AirKissIsEchoedThenTheDeviceJoinsAndAnswersDiscovery) {
    peers.startBroker();
    peers.startCloud();
    ASSERT_EQ(peers.client()
                  .local("/device/register", {{"device_id", kDevice}, {"device_key", kDeviceKey}, {"type", "1"}})
                  .value("result_code", ""),
              "0");
    // The type shows up as the last field of the SMNT reply, so "/SMNT/1/5" below.
    options.type = "5";
    auto device = peers.startDevice(kDevice, kDeviceKey, options);
    EXPECT_TRUE(askSmnt("SMNT_0").empty());  // not on a network yet

    sendLengths(provisioningtest::airKissPass("家里的网络", "pässwörd密码", 77));
    auto echoes = receive(1.0);
    ASSERT_FALSE(echoes.empty()) << peers.deviceLog(device);
    // Each echo is exactly the one byte 77 that was passed to airKissPass.
    for (const auto& echo : echoes) EXPECT_EQ(echo, std::string(1, 77));
    expectDecoded(device, "airkiss", "家里的网络", "pässwörd密码");
    EXPECT_TRUE(peers.waitForDeviceLog(device, std::string("aircleaner-sim: ") + kDevice + " online")) << peers.logs();

    EXPECT_EQ(askSmnt("SMNT_1,1"), std::vector<std::string>{"/105B0000000000D4/SMNT/1/5\n"});
    // The log records the query and the address it came from.
    EXPECT_TRUE(peers.waitForDeviceLog(device, "SMNT \"SMNT_1,1\" from 127.0.0.1"));
}

TEST_F(ProvisioningSimulatorTest, SmartLinkIsDecodedWithoutEcho) {
    auto device = peers.startDevice(kDevice, kDeviceKey, options);
    sendLengths(provisioningtest::smartLinkCycle(std::string(32, 'S'), std::string(64, 'p'), {{127, 0, 0, 1}}));
    expectDecoded(device, "smartlink600", std::string(32, 'S'), std::string(64, 'p'));
    EXPECT_TRUE(receive(0.3).empty());  // SmartLink has no echo
    // This test starts no broker, yet after decoding, the device answers discovery exactly once.
    EXPECT_EQ(askSmnt("SMNT_0").size(), 1u);
}

TEST_F(ProvisioningSimulatorTest, MixedStreamGivesBothMethodsAndTheEcho) {
    auto device = peers.startDevice(kDevice, kDeviceKey, options);
    // Mode 2's pass: AirKiss leading part, codes and sequence, then a SmartLink 600 cycle.
    sendLengths(provisioningtest::joined({provisioningtest::airKissPass("HomeNet", "secret12", 3),
                                          provisioningtest::smartLinkCycle("HomeNet", "secret12", std::nullopt)}));
    // The SmartLink cycle comes last in the joined stream, so once it is decoded, the AirKiss part
    // has already been decoded and recorded first.
    ASSERT_TRUE(peers.waitForDeviceLog(device, "decoded smartlink600")) << peers.deviceLog(device);
    auto decoded = peers.decodedNetworks(device);
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].method, "airkiss");
    EXPECT_EQ(decoded[1].method, "smartlink600");
    for (const auto& network : decoded) {
        EXPECT_EQ(network.ssid, "HomeNet");
        EXPECT_EQ(network.passwordSha256, localcloudtest::passwordDigest("secret12"));
    }
    // The AirKiss part of the mixed stream still gets at least one echo.
    auto echoes = receive(0.6);
    EXPECT_GE(echoes.size(), 1u);
}

TEST_F(ProvisioningSimulatorTest, ASimulatorStartedOnTheNetworkAnswersDiscoveryAtOnce) {
    // With provisioning off, the device is on the network from the start, so SMNT_0 gets an answer
    // at once, carrying type 1; text it does not know gets no reply.
    options.provisioning = false;
    options.type = "1";
    peers.startDevice(kDevice, kDeviceKey, options);
    EXPECT_EQ(askSmnt("SMNT_0"), std::vector<std::string>{"/105B0000000000D4/SMNT/1/1\n"});
    EXPECT_TRUE(askSmnt("HELLO").empty());
}

TEST_F(ProvisioningSimulatorTest, LanLinkAppliesControlsAndAnswersHeartbeats) {
    // A fresh DeviceOptions is used instead of the fixture's, so the provisioning receivers keep
    // their defaults and only the LAN port is set.
    DeviceOptions lan;
    lan.lanPort = testsupport::freeLoopbackPort();
    peers.startDevice(kDevice, kDeviceKey, lan);
    asio::ip::tcp::socket link(io);
    link.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(lan.lanPort)});
    std::string received;
    // On connect, the device first sends its type line, before any command.
    asio::read_until(link, asio::dynamic_buffer(received), '\n');
    EXPECT_EQ(received, "/105B0000000000D4/type/1/1\n");
    received.clear();
    // This command has no trailing LF, yet it is still answered.
    asio::write(link, asio::buffer(std::string("/105B0000000000D4/SPOLL/1/1")));
    asio::read_until(link, asio::dynamic_buffer(received), '\n');
    EXPECT_EQ(received, "/105B0000000000D4/SPOLL/1/1\n");
    received.clear();
    // Two commands go in one write. Their replies may arrive split or joined, so the loop reads
    // until it has two LFs. Each check compares 29 bytes: 18 for "/105B0000000000D4/", 4 for
    // "S00/", 2 for "1/" and 5 for the values.
    asio::write(link, asio::buffer(std::string("/105B0000000000D4/S01/1/1\n/105B0000000000D4/S02/1/4\n")));
    std::array<char, 512> buffer{};
    while (std::count(received.begin(), received.end(), '\n') < 2) {
        received.append(buffer.data(), link.read_some(asio::buffer(buffer)));
    }
    EXPECT_EQ(received.substr(0, 29), "/105B0000000000D4/S00/1/1,2,0");
    EXPECT_EQ(received.substr(received.find('\n') + 1, 29), "/105B0000000000D4/S00/1/1,4,0");
}

TEST(ProvisioningSimulatorOptions, AMulticastReceiverWithoutKeyDoesNotStart) {
    testsupport::TempDir logs;
    // A multicast interface without --multicast-key should make the simulator refuse to run.
    testsupport::ChildProcess sim({AIRCLEANER_SIM_BINARY, "--device-id", kDevice, "--device-key", kDeviceKey,
                                   "--softap-port", "0", "--multicast-interface", "lo"},
                                  logs.path() + "/sim.log");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // This waits up to ten seconds for the process to exit on its own; stop() then returns its
    // wait status, and the expected exit code is 2.
    while (sim.running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(WEXITSTATUS(sim.stop()), 2);
    std::ifstream log(logs.path() + "/sim.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("--multicast-key needs 16 bytes"), std::string::npos) << text;
}

}  // namespace
