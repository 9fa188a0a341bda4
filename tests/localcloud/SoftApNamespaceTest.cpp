// The simulated air cleaner on the soft-AP address the phone uses, 192.168.1.1:2000, inside a
// network namespace this test makes; nothing leaves the namespace.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "tests/support/LocalCloudPeers.h"

namespace {

std::string output(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) text += buffer.data();
    ::pclose(pipe);
    return text;
}

class SoftApNamespaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ns.created()) GTEST_SKIP() << "ip netns add is not permitted here";
        ASSERT_TRUE(ns.available()) << "the namespace's loopback could not be set up";
    }
    void TearDown() override { device_.reset(); }
    std::string exec(const std::string& command) const { return ns.exec(command); }

    // The namespace's own loopback carries the access point's address: no link modules needed.
    testsupport::NetworkNamespace ns{"lcsoftap", "192.168.1.1"};
    std::unique_ptr<testsupport::ChildProcess> device_;
};

TEST_F(SoftApNamespaceTest, DeviceAnswersOnTheAccessPointAddress) {
    testsupport::TempDir logs;
    device_ = std::make_unique<testsupport::ChildProcess>(
        ns.inside({AIRCLEANER_SIM_BINARY, "--device-id", "105B0000000000F6", "--device-key", "device-key-F6",
                   "--softap-host", "192.168.1.1", "--softap-port", "2000", "--provisioning", "1", "--broker-port",
                   "1"}),
        logs.path() + "/device.log");
    // The phone's side, inside the namespace: read the identity, send the network, read "OK".
    std::string phone = exec(
        "bash -c 'for i in $(seq 1 100); do exec 3<>/dev/tcp/192.168.1.1/2000 && break; sleep 0.05; done; "
        "read -r identity <&3; echo \"$identity\"; printf \"/105B0000000000F6/S99/1/Home,pw!\" >&3; "
        "head -c 2 <&3; echo'");
    EXPECT_EQ(output(phone), "/105B0000000000F6/SAP/1/1\nOK\n");
}

}  // namespace
