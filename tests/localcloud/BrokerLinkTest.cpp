// The stand-ins' own broker link sends small packets at once (TCP_NODELAY): a simulated device's
// status written just after its acknowledgement of a control must not wait for the broker's
// delayed ACK. Its goodbye is written whole even while messages keep arriving. Its owner hears
// when the broker goes.
#include <gtest/gtest.h>

#include <mosquitto.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "localcloud/mqtt/BrokerLink.h"
#include "tests/support/TestBroker.h"

namespace {

bool waitFor(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

bool waitFor(const std::atomic<bool>& flag) {
    return waitFor([&] { return flag.load(); });
}

TEST(BrokerLink, ItsGoodbyeIsWrittenWholeWhileMessagesKeepArriving) {
    testsupport::TestBroker broker;
    std::atomic<bool> senderUp{false};
    localcloud::BrokerLink sender(
        {"flood", "flood", "pw", broker.host(), broker.port(), 30, std::nullopt},
        [&](localcloud::BrokerLink&) { senderUp = true; }, nullptr);
    sender.start();
    ASSERT_TRUE(waitFor(senderUp));
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        while (flooding) {
            sender.publish("cmd/goodbye-test", "x", 1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // Every way the broker tells that a connection of the device ended, a goodbye or not.
    auto ended = [&] {
        return broker.countInLog("Client goodbye-test disconnected") +
               broker.countInLog("Client goodbye-test closed its connection") +
               broker.countInLog("Client goodbye-test has exceeded timeout");
    };
    const int rounds = 12;
    for (int round = 0; round < rounds; ++round) {
        std::atomic<bool> up{false}, heard{false};
        localcloud::BrokerLink device(
            {"goodbye-test", "goodbye-test", "pw", broker.host(), broker.port(), 30,
             std::make_pair(std::string("/goodbye-test/S-1/1/0"), std::string())},
            [&](localcloud::BrokerLink& link) {
                link.subscribe("cmd/goodbye-test", 1);
                up = true;
            },
            [&](const mosquitto_message&) { heard = true; });
        device.start();
        ASSERT_TRUE(waitFor(up));
        ASSERT_TRUE(waitFor(heard));
        device.stop(std::make_pair(std::string("/goodbye-test/S-1/1/0"), std::string()));
        // The next round connects once the broker has read this one to its end. The broker reads
        // a packet per connection per turn, and the acknowledgements of the flood can hold the
        // goodbye back that long: a new connection under the same client id read first would
        // take the session over and drop the old one, its goodbye unread.
        ASSERT_TRUE(waitFor([&] { return ended() >= static_cast<size_t>(round + 1); })) << broker.log();
    }
    flooding = false;
    flood.join();
    sender.stop();
    // The broker writes its log in its own time, the last round's lines among them. What it said of
    // each round's client is shown when a round's goodbye is missing.
    auto device = [&] {
        std::string lines, log = broker.log();
        for (std::size_t at = 0, end; at < log.size(); at = end + 1) {
            end = std::min(log.find('\n', at), log.size());
            std::string line = log.substr(at, end - at);
            if (line.find("goodbye-test") != std::string::npos && line.find("cmd/goodbye-test") == std::string::npos) {
                lines += line + "\n";
            }
        }
        return lines;
    };
    EXPECT_TRUE(waitFor([&] {
        return broker.countInLog("Received DISCONNECT from goodbye-test") >= static_cast<size_t>(rounds) &&
               broker.countInLog("Received PUBLISH from goodbye-test (d0, q0, r0, m0, '/goodbye-test/S-1/1/0'") >=
                   static_cast<size_t>(rounds);
    })) << device();
    // Each round: the last words, then the DISCONNECT; never a connection simply closed (after
    // which the broker would publish the will as well).
    EXPECT_EQ(broker.countInLog("Received PUBLISH from goodbye-test (d0, q0, r0, m0, '/goodbye-test/S-1/1/0'"),
              static_cast<size_t>(rounds));
    EXPECT_EQ(broker.countInLog("Received DISCONNECT from goodbye-test"), static_cast<size_t>(rounds));
    EXPECT_EQ(broker.countInLog("Client goodbye-test closed its connection"), 0u);
    EXPECT_EQ(broker.countInLog("Client goodbye-test already connected"), 0u);
}

TEST(BrokerLink, ItsLossIsToldWhenTheBrokerGoesNotWhenItStops) {
    testsupport::TestBroker broker;
    std::atomic<int> connections{0}, losses{0};
    auto reached = [](const std::atomic<int>& count, int expected) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (count < expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return count == expected;
    };
    localcloud::BrokerLink link(
        {"loss-test", "loss-test", "pw", broker.host(), broker.port(), 30, std::nullopt},
        [&](localcloud::BrokerLink&) { ++connections; }, nullptr, [&] { ++losses; });
    link.start();
    ASSERT_TRUE(reached(connections, 1));
    EXPECT_EQ(losses, 0);
    broker.stop();
    EXPECT_TRUE(reached(losses, 1));
    broker.start();
    ASSERT_TRUE(reached(connections, 2));
    link.stop();
    EXPECT_EQ(losses, 1);
}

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
