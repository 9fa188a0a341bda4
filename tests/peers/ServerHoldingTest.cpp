// Not a test of the suite: the child test process of ServerLifetimeTest. Like any test that uses the
// local cloud's road, a test broker or a virtual X server, it starts them (the broker with the
// cloud's plug-in, the cloud, a simulated air cleaner, a mosquitto of its own, Xvfb where it can
// start), then names their process ids in the file SERVER_HOLDING_PIDS names ("<what> <pid>" lines,
// then "ready") and waits there to be killed.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/LocalCloudPeers.h"
#include "tests/support/TestBroker.h"
#include "tests/window/support/XvfbServer.h"

namespace {

TEST(ServerHoldingTest, StartsServersAndWaitsToBeKilled) {
    const char* pidFile = std::getenv("SERVER_HOLDING_PIDS");
    ASSERT_TRUE(pidFile) << "run by ServerLifetimeTest, which names the file";
    localcloudtest::Peers peers;
    peers.startRoad("13800000071", "hold-pass-7", "105B0000000000C7", "device-key-C7");
    testsupport::TestBroker broker;
    windowtest::XvfbServer xvfb;

    std::string names;
    const char* peerNames[] = {"broker", "cloud", "simulator"};
    auto pids = peers.pids();
    ASSERT_EQ(pids.size(), std::size(peerNames)) << peers.logs();
    for (size_t i = 0; i < pids.size(); ++i) names += std::string(peerNames[i]) + " " + std::to_string(pids[i]) + "\n";
    names += "test-broker " + std::to_string(broker.pid()) + "\n";
    if (xvfb.started()) names += "xvfb " + std::to_string(xvfb.pid()) + "\n";
    // Whole or not at all: the reader waits for the last line.
    std::string partial = std::string(pidFile) + ".partial";
    std::ofstream(partial) << names << "ready\n";
    std::filesystem::rename(partial, pidFile);

    // Killed long before this ends; were it not, the servers stop here as in any test.
    for (int second = 0; second < 120; ++second) std::this_thread::sleep_for(std::chrono::seconds(1));
    FAIL() << "not killed";
}

}  // namespace
