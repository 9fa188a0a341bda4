// The one run of the broadcast provisioning methods, filled by a method that records what the run
// asks of it: the phone's network, the senders, discovery after the method's delay, the filter
// and the host check, one report, the time limit and stops; on the virtual clock with every
// datagram recorded.
#include <gtest/gtest.h>

#include "sdk/Config/VLBroadcastRun.h"
#include "tests/sdk_provisioning/ProvisioningFixture.h"
#include "tests/support/Bytes.h"

namespace {

using namespace provisioningtest;

constexpr const char* kDevice = "105B0000000000D4";
constexpr const char* kDeviceHost = "192.0.2.7";  // documentation range: never sent to, only named
constexpr double kDelay = 6.0;

std::vector<uint8_t> smntReply(const std::string& id, const std::string& type = "1") {
    return testsupport::bytes("/" + id + "/SMNT/1/" + type + "\n");
}

// A method whose senders and reports are lines in a list, each with the virtual second it came at.
class RecordingMethod : public VLBroadcastRun {
public:
    RecordingMethod(std::vector<std::string>& calls, bool sends)
        : VLBroadcastRun(kDelay), calls_(calls), sends_(sends) {}
    void configure(const std::optional<std::string>& companyID, const VLReplyFilter::Types& types, long timeout) {
        startedAt_ = platform::Clock::now();
        run(std::string("secret12"), companyID, types, timeout);
    }
    std::optional<std::string> acceptedHost;

protected:
    bool startSenders(const std::string& ssid) override {
        note("senders " + ssid + " " + password().value_or("(nil)"));
        return sends_;
    }
    void stopSenders() override { note("stop"); }
    bool acceptsHost(const std::string& host) const override { return !acceptedHost || *acceptedHost == host; }
    void reportSuccess(const std::optional<std::string>& deviceID, const std::string& type) override {
        note("success " + deviceID.value_or("(nil)") + " " + type);
    }
    void reportFailure(const platform::Error& error) override {
        note("failure " + error.domain + " " + std::to_string(error.code));
    }

private:
    void note(const std::string& what) {
        calls_.push_back(what + " at " + std::to_string(std::lround(platform::Clock::now() - startedAt_)));
    }
    std::vector<std::string>& calls_;
    bool sends_;
    double startedAt_ = 0;
};

class BroadcastRunTest : public ProvisioningFixture {
protected:
    std::shared_ptr<RecordingMethod> method(bool sends = true) {
        return std::make_shared<RecordingMethod>(calls, sends);
    }
    void drain() { platform::RunLoop::runFor(0.05); }
    void answer(const std::string& id, const std::string& type = "1", const std::string& host = kDeviceHost) {
        network->answerLastSender(kSMNT, smntReply(id, type), host);
        drain();
    }
    std::vector<std::string> calls;
};

TEST_F(BroadcastRunTest, WhatEndsARunBeforeItBegins) {
    struct Case {
        const char* name;
        std::optional<std::string> ssid;
        bool sends;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"no joined network", std::nullopt, true, {"stop at 0", "failure error 0 at 0"}},
        {"an empty network name", std::string(""), true, {"stop at 0", "failure error 0 at 0"}},
        {"senders that cannot start",
         std::string(kHome),
         false,
         {"senders HomeNet secret12 at 0", "stop at 0", "failure error 0 at 0"}},
    };
    for (const auto& c : cases) {
        calls.clear();
        wifi->setSSID(c.ssid);
        auto run = method(c.sends);
        run->configure(std::nullopt, std::nullopt, 30);
        advance(60.0);
        drain();
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_EQ(run->discovery(), nullptr) << c.name;
    }
    EXPECT_EQ(network->countTo(kSMNT), 0u);
}

TEST_F(BroadcastRunTest, TheLimitFailsOnceAndEndsDiscovery) {
    auto run = method();
    run->configure(std::nullopt, std::nullopt, 12);
    ASSERT_TRUE(fetched());
    advance(kDelay);
    ASSERT_TRUE(network->waitFor([&] { return network->countTo(kSMNT) > 0; }));
    advance(6.0);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"senders HomeNet secret12 at 0", "stop at 12", "failure error 0 at 12"}));
    drain();
    auto broadcasts = network->countTo(kSMNT);
    answer(kDevice);
    advance(30.0);
    drain();
    EXPECT_EQ(network->countTo(kSMNT), broadcasts);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(BroadcastRunTest, DiscoveryAtTheDelayAndTheFirstAcceptedReplyReportedOnce) {
    auto run = method();
    run->acceptedHost = kDeviceHost;
    run->configure(std::string("105B"), std::vector<nlohmann::json>{7}, 60);
    ASSERT_TRUE(fetched());
    advance(kDelay - 0.01);
    drain();
    EXPECT_EQ(network->countTo(kSMNT), 0u);
    advance(0.01);
    ASSERT_TRUE(network->waitFor([&] { return network->countTo(kSMNT) > 0; }));
    // Refused: another company, another type, another host.
    answer("105C0000000000D4", "7");
    answer(kDevice, "2");
    answer(kDevice, "7", "192.0.2.99");
    EXPECT_EQ(calls, (std::vector<std::string>{"senders HomeNet secret12 at 0"}));
    answer(kDevice, "07");
    answer("105B0000000000E9", "7");
    EXPECT_EQ(calls, (std::vector<std::string>{"senders HomeNet secret12 at 0", "success 105B0000000000D4 07 at 6",
                                               "stop at 6"}));
    advance(100.0);
    EXPECT_EQ(calls.size(), 3u) << "the limit after a report says nothing";
}

TEST_F(BroadcastRunTest, AStopEndsTheWaitingDiscoveryAndTheLimit) {
    auto run = method();
    run->configure(std::nullopt, std::nullopt, 20);
    ASSERT_TRUE(fetched());
    advance(2.0);
    run->stop();
    advance(60.0);
    drain();
    EXPECT_EQ(network->countTo(kSMNT), 0u);
    EXPECT_EQ(calls, (std::vector<std::string>{"senders HomeNet secret12 at 0", "stop at 2"}));
}

// A second run on the same object: the first one's discovery never starts and its limit never
// fires; only the second one's happen, counted from its own start.
TEST_F(BroadcastRunTest, ASecondRunReplacesTheFirstsDiscoveryAndLimit) {
    auto run = method();
    run->configure(std::nullopt, std::nullopt, 10);
    ASSERT_TRUE(fetched(1));
    advance(4.0);
    run->configure(std::nullopt, std::nullopt, 30);
    ASSERT_TRUE(fetched(2));
    advance(kDelay - 1.0);  // the first run's discovery was due 2 s into the second
    drain();
    EXPECT_EQ(network->countTo(kSMNT), 0u);
    advance(1.0);
    ASSERT_TRUE(network->waitFor([&] { return network->countTo(kSMNT) > 0; }));
    advance(10.0);  // past the first run's limit
    EXPECT_EQ(calls, (std::vector<std::string>{"senders HomeNet secret12 at 0", "senders HomeNet secret12 at 0"}));
    answer(kDevice);
    EXPECT_EQ(calls, (std::vector<std::string>{"senders HomeNet secret12 at 0", "senders HomeNet secret12 at 0",
                                               "success 105B0000000000D4 1 at 16", "stop at 16"}));
}

}  // namespace
