// The stand-ins' own broker link sends small packets at once (TCP_NODELAY): a simulated device's
// status written just after its acknowledgement of a control must not wait for the broker's
// delayed ACK.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "localcloud/mqtt/BrokerLink.h"
#include "tests/support/TestBroker.h"

namespace {

TEST(BrokerLink, ItsSocketSendsSmallPacketsWithoutDelay) {
    testsupport::TestBroker broker;
    std::atomic<bool> connected{false};
    localcloud::BrokerLink link(
        {"link-test", "link-test", "pw", broker.host(), broker.port(), 30, std::nullopt},
        [&](localcloud::BrokerLink&) { connected = true; }, nullptr);
    link.start();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!connected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(connected);
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    ASSERT_EQ(::getsockopt(link.socket(), IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
    EXPECT_NE(noDelay, 0);
    link.stop();
}

}  // namespace
