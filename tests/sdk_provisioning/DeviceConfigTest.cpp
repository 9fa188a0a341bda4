// The dispatcher and the broadcast and multicast modes on the virtual clock, with every datagram
// recorded instead of sent: time limits, the start of discovery, replies, echoes, stops.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "sdk/Config/JMAirKissConnection.h"
#include "sdk/Config/VL7681Sender.h"
#include "sdk/Config/VLAirKissConfig.h"
#include "sdk/Config/VLReplyFilter.h"
#include "sdk/Config/VLSendSMNT.h"
#include "sdk/Config/VLSmartLink600.h"
#include "sdk/Config/VLSmartLink601.h"
#include "sdk/Config/VLSmartLink7681.h"
#include "sdk/Config/VLSmartLinkAirKissMix7681.h"
#include "tests/sdk_provisioning/ProvisioningFixture.h"
#include "tests/support/Bytes.h"

namespace {

using namespace provisioningtest;

// A 16-character device id. readReply takes its first four characters, "105B", as the company, so
// TwoAcceptedRepliesGiveOneSuccess accepts it with company "105B" and refuses the id that begins
// "105C".
constexpr const char* kDevice = "105B0000000000D4";
constexpr const char* kDeviceHost = "192.0.2.7";  // documentation range: never sent to, only named

using testsupport::bytes;
// Builds a reply of the kind readReply parses: the id after the first slash and the type after the
// last slash, ended by a newline. With the defaults it gives "/105B0000000000D4/SMNT/1/1\n".
std::string smntReply(const std::string& id = kDevice, const std::string& type = "1") {
    return "/" + id + "/SMNT/1/" + type + "\n";
}

// Records each multicast datagram with its virtual send time, and turns each success or failure
// block call into one string. Tests can then compare a whole run's outcomes with a single vector.
class DeviceConfigTest : public ProvisioningFixture {
protected:
    void SetUp() override {
        ProvisioningFixture::SetUp();
        // Replaces real sending for every VL7681Sender. The sink runs on the library's sender
        // thread, so it takes the mutex. It keeps only the payload length, because the tests check
        // counts, addresses and lengths, never the bytes.
        VL7681Sender::setDatagramSink([this](uint32_t destination, uint16_t port, const std::vector<uint8_t>& payload) {
            std::lock_guard lock(multicastMutex);
            multicast.push_back({destination, port, payload.size(), platform::Clock::now()});
        });
    }
    void TearDown() override {
        ProvisioningFixture::TearDown();
        // The sink captures this, so it must not outlive the fixture.
        VL7681Sender::setDatagramSink(nullptr);
    }

    // Starts a mode whose blocks record what they are called with.
    void start(int mode, long timeout, std::optional<std::string> company = std::nullopt,
               VLDeviceConfig::Types types = std::nullopt, std::vector<std::string>* into = nullptr) {
        // A test can send one run's calls to a vector of its own.
        // ASecondCallReplacesTheRunningMode does this to keep the replaced run's calls apart.
        auto* calls = into ? into : &this->calls;
        // The arguments are mode, SSID, password, company filter, type filter, time limit, success
        // block and failure block.
        VLDeviceConfig::configWithMode(
            mode, std::string(kHome), std::string("secret12"), company, types, timeout,
            [calls](const std::optional<std::string>& id, const std::optional<std::string>& type) {
                // The time is rounded whole seconds since startedAt(). A reply handled at 15.5 s
                // reads "at 16", because lround rounds halves away from zero.
                calls->push_back("success " + id.value_or("(nil)") + " " + type.value_or("(nil)") + " at " +
                                 std::to_string(std::lround(platform::Clock::now() - startedAt())));
            },
            [calls](const platform::Error& error) {
                // Every failure the tests expect reads "failure error 0". They match the domain
                // and code exactly.
                calls->push_back("failure " + error.domain + " " + std::to_string(error.code) + " at " +
                                 std::to_string(std::lround(platform::Clock::now() - startedAt())));
            });
    }
    // The blocks capture only the vector, not the fixture, so they read the start time through
    // this function-local static. Tests that check times set it just before start(); in the others
    // the "at" value is ignored.
    static double& startedAt() {
        static double at = 0;
        return at;
    }
    // static_pointer_cast does no type check, so T must be the mode's real class. The tests use
    // VLAirKissConfig for mode 4, VLSmartLinkAirKissMix7681 for mode 3 and VLSMNTStep for mode 5.
    // It returns null when no dispatcher is live.
    template <class T>
    static std::shared_ptr<T> running() {
        auto live = VLDeviceConfig::live();
        return live ? std::static_pointer_cast<T>(live->configObject()) : nullptr;
    }
    // Counted under the lock, because the sender thread may be appending.
    size_t multicastCount() {
        std::lock_guard lock(multicastMutex);
        return multicast.size();
    }
    // Lets the datagrams that were sent reach the recording network's users (the main queue).
    void drain() { platform::RunLoop::runFor(0.05); }

    // destination is a 32-bit address whose top byte is the first octet, which is 234 in the frame
    // test. length is the payload size only.
    struct Multicast {
        uint32_t destination;
        uint16_t port;
        size_t length;
        double time;
    };
    std::vector<std::string> calls;
    std::mutex multicastMutex;  // the library's sender thread records while the test reads
    std::vector<Multicast> multicast;
};

// A limit of 0 or below becomes 120 s, and any positive limit is kept. Each case checks that
// nothing has happened half a second before its limit and that one failure has come half a second
// after it.
TEST_F(DeviceConfigTest, TimeLimitBelowOneSecondIsTwoMinutes) {
    struct Case {
        long timeout;
        long seconds;
    };
    size_t runs = 0;
    for (const auto& c : std::vector<Case>{{0, 120}, {-5, 120}, {1, 1}, {30, 30}}) {
        calls.clear();
        startedAt() = platform::Clock::now();
        start(4, c.timeout);
        // The fetch count keeps growing through the loop, so the nth start waits for fetch number
        // n.
        ASSERT_TRUE(fetched(++runs));
        ASSERT_TRUE(settle(1));
        advance(static_cast<double>(c.seconds) - 0.5);
        EXPECT_TRUE(calls.empty()) << c.timeout;
        advance(1.0);
        // The failure fires at the limit itself, so at 120 s the timeout 0 and -5 cases read "at
        // 120".
        EXPECT_EQ(calls, (std::vector<std::string>{"failure error 0 at " + std::to_string(c.seconds)})) << c.timeout;
        // The dispatcher is released once the failure is reported.
        EXPECT_EQ(VLDeviceConfig::live(), nullptr);
    }
}

// Modes 1 to 4 each give exactly one failure at 12 s. The counts of broadcasts and frames taken
// then must stay the same through 30 more seconds.
TEST_F(DeviceConfigTest, EachModeFailsOnceAtItsLimitAndSendsNothingAfterIt) {
    for (int mode : {1, 2, 3, 4}) {
        calls.clear();
        startedAt() = platform::Clock::now();
        start(mode, 12);
        // The fetch count is cumulative, and mode n is the nth start, so the mode number serves as
        // the count.
        ASSERT_TRUE(fetched(static_cast<size_t>(mode))) << mode;
        advance(12.0);
        EXPECT_EQ(calls, (std::vector<std::string>{"failure error 0 at 12"})) << mode;
        drain();
        auto sent = network->sent().size();
        auto frames = multicastCount();
        // At least one path must have sent something, or the equality checks below would prove
        // nothing.
        EXPECT_GT(sent + frames, 0u) << mode;
        advance(30.0);
        drain();
        EXPECT_EQ(network->sent().size(), sent) << mode;
        EXPECT_EQ(multicastCount(), frames) << mode;
        EXPECT_EQ(calls.size(), 1u) << mode;
    }
}

// With no SSID every mode fails at time 0, before any pause. Each fails only once, even 40 s
// later.
TEST_F(DeviceConfigTest, WithoutWiFiModesOneToFourFailAtOnceAndSendNothing) {
    wifi->setSSID(std::nullopt);
    for (int mode : {1, 2, 3, 4}) {
        calls.clear();
        startedAt() = platform::Clock::now();
        start(mode, 30);
        EXPECT_EQ(calls, (std::vector<std::string>{"failure error 0 at 0"})) << mode;
        advance(40.0);
        EXPECT_EQ(calls.size(), 1u) << mode;
    }
    drain();
    // Nothing reached the length port or the discovery port, and no multicast frame was made.
    EXPECT_EQ(network->countTo(kLength) + network->countTo(kSMNT) + multicastCount(), 0u);
}

// Without the multicast key, mode 1, which relies on the frames, fails at once. Mode 3 keeps only
// its AirKiss half: length broadcasts but no frames, and a log line says so.
TEST_F(DeviceConfigTest, WithoutMulticastKeyModeOneFailsAndModeThreeRunsAirKissAlone) {
    ::unsetenv("VELMORA_MULTICAST_KEY");
    testsupport::LogCapture log;
    startedAt() = platform::Clock::now();
    start(1, 30);
    EXPECT_EQ(calls, (std::vector<std::string>{"failure error 0 at 0"}));
    calls.clear();
    start(3, 30);
    // settle(1) waits until one sending loop has booked its pause, so advancing the clock moves
    // that loop.
    ASSERT_TRUE(settle(1));
    advance(1.0);
    drain();
    EXPECT_TRUE(calls.empty());
    EXPECT_GT(network->countTo(kLength), 0u);
    EXPECT_EQ(multicastCount(), 0u);
    EXPECT_TRUE(log.contains("no multicast key is configured, AirKiss alone")) << log.joined();
}

// Modes 6 and -1 are not known. The dispatcher stays live with no config object, and no block is
// called even after 200 s. Each call logs kNotIntegrated twice, so two modes give four lines.
TEST_F(DeviceConfigTest, UnknownModesWriteTwiceAndKeepTheDispatcher) {
    testsupport::LogCapture log;
    for (int mode : {6, -1}) {
        start(mode, 30);
        auto live = VLDeviceConfig::live();
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(live->configObject(), nullptr);
        advance(200.0);
        EXPECT_TRUE(calls.empty());
    }
    auto lines = log.lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.find(VLDeviceConfig::kNotIntegrated) != std::string::npos; }),
        4);
    // A later call reuses it.
    auto before = VLDeviceConfig::live();
    // Mode 5 reuses the same dispatcher instance and now gets a config object.
    start(5, 30);
    EXPECT_EQ(VLDeviceConfig::live(), before);
    EXPECT_NE(before->configObject(), nullptr);
}

// Mode 4, replaced after 5 s by a new run: the first run's discovery never starts and only the
// second run's blocks hear of the device, which is the one that echoed to the second run.
TEST_F(DeviceConfigTest, ASecondCallReplacesTheRunningMode) {
    // This vector collects only the first run's calls.
    std::vector<std::string> first;
    startedAt() = platform::Clock::now();
    start(4, 60, std::nullopt, std::nullopt, &first);
    auto firstRun = running<VLAirKissConfig>();
    ASSERT_TRUE(fetched());
    ASSERT_TRUE(settle(1));
    advance(5.0);
    // The new start at 5 s replaces the first run, and its calls go into calls.
    start(4, 60);
    auto secondRun = running<VLAirKissConfig>();
    ASSERT_NE(firstRun, secondRun);
    ASSERT_TRUE(settle(1));
    advance(5.5);  // the first run's discovery would have begun at 10 s
    drain();
    // At 10.5 s no discovery broadcast has gone out, so the first run's start at 10 s was
    // cancelled.
    EXPECT_EQ(network->countTo(kSMNT), 0u);
    advance(5.0);  // the second run's begins at 15 s
    ASSERT_TRUE(network->waitFor([&] { return network->countTo(kSMNT) > 0; }));
    // The echo is a single byte, the second run's random character, sent to kEcho.
    uint8_t echo = secondRun->airKissConnection()->randomChar();
    ASSERT_TRUE(network->deliverToPort(kEcho, {echo}, kDeviceHost));
    drain();
    // The reply comes from the host that echoed, so mode 4 accepts it.
    ASSERT_TRUE(network->answerLastSender(kSMNT, bytes(smntReply()), kDeviceHost));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !calls.empty(); }, 5.0));
    // Times count from the first start. The second run starts at 5 s and its discovery at 15 s;
    // the clock reads 15.5 s at the reply, which rounds to 16.
    EXPECT_EQ(calls, (std::vector<std::string>{std::string("success ") + kDevice + " 1 at 16"}));
    EXPECT_TRUE(first.empty());
    // The first run's 60 s limit never fires after it is replaced, and the second run reports
    // nothing more after its success.
    advance(120.0);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(calls.size(), 1u);
}

// Stopping at 3 s comes before every mode's discovery start at 8 or 10 s. Nothing is sent after
// the stop, and no block is called.
TEST_F(DeviceConfigTest, StopCancelsTheDelayedDiscoveryStart) {
    for (int mode : {1, 2, 3, 4}) {
        startedAt() = platform::Clock::now();
        start(mode, 60);
        ASSERT_TRUE(fetched(static_cast<size_t>(mode)));
        advance(3.0);
        VLDeviceConfig::stop();
        drain();
        auto sent = network->sent().size();
        auto frames = multicastCount();
        advance(30.0);
        drain();
        EXPECT_EQ(network->countTo(kSMNT), 0u) << mode;
        EXPECT_EQ(network->sent().size(), sent) << mode;
        EXPECT_EQ(multicastCount(), frames) << mode;
        EXPECT_TRUE(calls.empty()) << mode;
    }
}

// Each case advances to its mode's discovery moment; mode 5 is discovery alone and starts at 0 s.
TEST_F(DeviceConfigTest, TwoAcceptedRepliesGiveOneSuccess) {
    struct Case {
        int mode;
        double discovery;
    };
    for (const auto& c : std::vector<Case>{{1, 10}, {2, 8}, {3, 10}, {5, 0}}) {
        calls.clear();
        startedAt() = platform::Clock::now();
        // Company "105B", with types given once as a number and once as a string.
        start(c.mode, 60, std::string("105B"), std::vector<nlohmann::json>{1, "7"});
        advance(c.discovery);
        ASSERT_TRUE(network->waitFor([&] { return network->countTo(kSMNT) > 0; })) << c.mode;
        // Refused by the filter: another company, another type.
        network->answerLastSender(kSMNT, bytes(smntReply("105C0000000000D4")), kDeviceHost);
        // Refused because type 2 is not in the list.
        network->answerLastSender(kSMNT, bytes(smntReply(kDevice, "2")), kDeviceHost);
        drain();
        EXPECT_TRUE(calls.empty()) << c.mode;
        // Accepted because the filter compares types as numbers: "07" matches "7", as "05" matches
        // 5 in TheReplyFilter.
        network->answerLastSender(kSMNT, bytes(smntReply(kDevice, "07")), kDeviceHost);
        advance(0.1);
        // This reply would also pass the filter. It comes after the success, when the dispatcher
        // is already gone, so it adds no call.
        network->answerLastSender(kSMNT, bytes(smntReply("105B0000000000E9", "1")), kDeviceHost);
        drain();
        ASSERT_EQ(calls.size(), 1u) << c.mode;
        // rfind with position 0 tests that the string starts with the prefix. The time is left
        // open because the drains take real time.
        EXPECT_EQ(calls[0].rfind(std::string("success ") + kDevice + " 07 at ", 0), 0u) << calls[0];
        EXPECT_EQ(VLDeviceConfig::live(), nullptr) << c.mode;
        advance(100.0);
        EXPECT_EQ(calls.size(), 1u) << c.mode;
    }
}

// Mode 5 has no time limit even when given 1 s. It is still live after 600 s, and only stopConfig
// releases it.
TEST_F(DeviceConfigTest, DiscoveryAloneNeverFails) {
    start(5, 1);
    advance(600.0);
    EXPECT_TRUE(calls.empty());
    EXPECT_NE(VLDeviceConfig::live(), nullptr);
    VLDeviceConfig::stopConfig();
    EXPECT_EQ(VLDeviceConfig::live(), nullptr);
}

TEST_F(DeviceConfigTest, DiscoveryStartsAtItsModesMoment) {
    struct Case {
        int mode;
        double seconds;
    };
    // Modes 1, 3 and 4 begin discovery at 10 s and mode 2 at 8 s, each measured from its own
    // start.
    for (const auto& c : std::vector<Case>{{1, 10}, {2, 8}, {3, 10}, {4, 10}}) {
        auto before = network->countTo(kSMNT);
        startedAt() = platform::Clock::now();
        start(c.mode, 60);
        ASSERT_TRUE(fetched(static_cast<size_t>(c.mode)));
        // At 0.01 s before the moment nothing has gone out; right at it the first broadcast
        // appears, stamped within a microsecond.
        advance(c.seconds - 0.01);
        drain();
        EXPECT_EQ(network->countTo(kSMNT), before) << c.mode;
        advance(0.01);
        EXPECT_TRUE(network->waitFor([&] { return network->countTo(kSMNT) > before; })) << c.mode;
        // Counts build up over the loop, so index before is this run's first discovery datagram.
        auto first = network->sentTo(kSMNT)[before];
        EXPECT_NEAR(first.time - startedAt(), c.seconds, 1e-6) << c.mode;
        // The text is the one textForParameters makes from the items "7" and "8".
        EXPECT_EQ(std::string(first.data.begin(), first.data.end()), "SMNT_7,8") << c.mode;
        EXPECT_EQ(first.host, "255.255.255.255") << c.mode;
        // The run is ended so the next case starts from no live dispatcher.
        VLDeviceConfig::stopConfig();
    }
}

// The echo: only a single byte equal to the random character counts, once; the SMNT step then
// takes the reply from the address that echoed and from no other.
TEST_F(DeviceConfigTest, AirKissEchoAndTheAddressOfTheReply) {
    startedAt() = platform::Clock::now();
    start(4, 60);
    auto mode = running<VLAirKissConfig>();
    ASSERT_TRUE(fetched());
    ASSERT_TRUE(settle(1));
    advance(10.0);
    ASSERT_TRUE(network->waitFor([&] { return network->countTo(kSMNT) > 0; }));
    // A reply before any echo, though the filter takes it.
    network->answerLastSender(kSMNT, bytes(smntReply()), kDeviceHost);
    drain();
    EXPECT_TRUE(calls.empty());

    auto connection = mode->airKissConnection();
    uint8_t want = connection->randomChar();
    network->deliverToPort(kEcho, {want, want}, kDeviceHost);
    // want % 126 + 1 always differs from want, for example 5 gives 6 and 126 gives 1. So this byte
    // is never a valid echo.
    network->deliverToPort(kEcho, {static_cast<uint8_t>(want % 126 + 1)}, kDeviceHost);
    network->deliverToPort(kEcho, {}, kDeviceHost);
    drain();
    EXPECT_FALSE(connection->connectionDone());
    EXPECT_FALSE(mode->deviceIp());
    ASSERT_TRUE(network->deliverToPort(kEcho, {want}, kDeviceHost));
    drain();
    EXPECT_TRUE(connection->connectionDone());
    // Only the last datagram, a single byte equal to the random character, counted.
    EXPECT_EQ(connection->returnRandomNum(), 1u);
    EXPECT_EQ(mode->deviceIp(), std::string(kDeviceHost));
    // The sending ends.
    advance(0.1);
    drain();
    auto lengths = network->countTo(kLength);
    advance(10.0);
    drain();
    EXPECT_EQ(network->countTo(kLength), lengths);

    // Another address's reply is not the device that echoed.
    network->answerLastSender(kSMNT, bytes(smntReply("105B0000000000E9")), "192.0.2.99");
    drain();
    EXPECT_TRUE(calls.empty());
    network->answerLastSender(kSMNT, bytes(smntReply()), kDeviceHost);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !calls.empty(); }, 5.0));
    // The echo came at about 10 s and 10.1 s more have passed, so the success rounds to 20.
    EXPECT_EQ(calls, (std::vector<std::string>{std::string("success ") + kDevice + " 1 at 20"}));
}

TEST_F(DeviceConfigTest, AnEchoBetweenTwoPassesEndsTheSending) {
    start(4, 60);
    auto connection = running<VLAirKissConfig>()->airKissConnection();
    ASSERT_TRUE(settle(1));
    // One pass of a 7-byte name and an 8-byte password: 16 data bytes, 4 blocks, then the pause.
    advance(2.2);
    ASSERT_TRUE(settle(1));
    auto pass = network->countTo(kLength);
    EXPECT_EQ(pass, 400u + 80 + 16 + 240);
    network->deliverToPort(kEcho, {connection->randomChar()}, kDeviceHost);
    drain();
    // At 8.2 s no second pass has begun, so an echo sent between passes also ends the sending.
    advance(6.0);
    drain();
    EXPECT_EQ(network->countTo(kLength), pass);
}

// Each pass: 10 datagrams, then 30 ms; 3 s between passes.
TEST_F(DeviceConfigTest, AirKissPassTiming) {
    startedAt() = platform::Clock::now();
    start(4, 60);
    ASSERT_TRUE(settle(1));
    // 5.8 s covers the first pass and the start of the second at 5.19 s.
    advance(5.8);
    drain();
    auto sent = network->sentTo(kLength);
    ASSERT_GT(sent.size(), 736u);
    for (size_t i = 0; i < 736; ++i) {
        // Datagram i goes at 0.03 × floor(i / 10) s, for example i = 25 at 0.06 s. Every byte is
        // zero, so only the length carries data.
        EXPECT_NEAR(sent[i].time - startedAt(), 0.03 * double(i / 10), 1e-6) << i;
        EXPECT_TRUE(std::all_of(sent[i].data.begin(), sent[i].data.end(), [](uint8_t b) { return b == 0; }));
    }
    // The second pass after 73 pauses and 3 s.
    EXPECT_NEAR(sent[736].time - startedAt(), 0.03 * 73 + 3.0, 1e-6);
    // AirKiss lengths are broadcast.
    EXPECT_EQ(sent[0].host, "255.255.255.255");
}

// Mode 3: an echo ends the AirKiss broadcasts; the multicast frames go on.
TEST_F(DeviceConfigTest, MixedModesEchoStopsAirKissOnly) {
    start(3, 60);
    auto mode = running<VLSmartLinkAirKissMix7681>();
    // settle(2) waits for both loops, AirKiss and multicast.
    ASSERT_TRUE(settle(2));
    advance(1.0);
    drain();
    ASSERT_GT(multicastCount(), 0u);
    network->deliverToPort(kEcho, {mode->airKissConnection()->randomChar()}, kDeviceHost);
    drain();
    advance(0.1);
    drain();
    auto lengths = network->countTo(kLength);
    auto frames = multicastCount();
    advance(5.0);
    drain();
    EXPECT_EQ(network->countTo(kLength), lengths);
    // The frames keep going at about 200 a second, so 5 s adds more than 400.
    EXPECT_GT(multicastCount(), frames + 400);
    EXPECT_TRUE(calls.empty());
}

TEST_F(DeviceConfigTest, MulticastFramesGoToEveryListAbout100AddressesASecond) {
    start(1, 60);
    ASSERT_TRUE(settle(1));
    advance(1.0);
    // Holding the lock through the loop keeps the sender thread from appending while the vector is
    // read.
    std::lock_guard lock(multicastMutex);
    // V1 only: one datagram to the control list and one to the data list every 10 ms.
    ASSERT_GE(multicast.size(), 200u);
    // Two datagrams every 10 ms give 200 in one second; the upper bound leaves room for a few
    // steps at the edges.
    EXPECT_LE(multicast.size(), 204u);
    for (const auto& m : multicast) {
        EXPECT_EQ(m.destination >> 24, 234u);
        EXPECT_EQ(m.port, 8888);
        EXPECT_EQ(m.length, 18u);
    }
}

TEST_F(DeviceConfigTest, TheMulticastSenderHonoursStopsInTheOrderTheyWereAskedFor) {
    // A start asked for just before a stop is ended by it, whatever the sender's queue had reached:
    // when the queue began the run before the stop came, its first step (a datagram to each list,
    // sent before its first pause) went out, and nothing after it.
    {
        VL7681Sender sender;
        sender.startWithSSID(kHome, "secret12");
        sender.stop();
        // No loop is left counted as pausing once stop returns.
        EXPECT_EQ(platform::StopFlag::virtualPauses(), 0);
        size_t early = multicastCount();
        // At most the first step got out: one datagram to each list.
        EXPECT_LE(early, 2u);
        advance(2.0);
        EXPECT_EQ(multicastCount(), early);
    }
    // A running sender's thread has ended when stop returns: time moves and nothing more goes out.
    VL7681Sender sender;
    sender.startWithSSID(kHome, "secret12");
    ASSERT_TRUE(settle(1));
    advance(0.5);
    sender.stop();
    size_t sent = multicastCount();
    EXPECT_GT(sent, 0u);
    EXPECT_EQ(platform::StopFlag::virtualPauses(), 0);
    advance(2.0);
    EXPECT_EQ(multicastCount(), sent);
    // A new start after the stop is a new run.
    sender.startWithSSID(kHome, "secret12");
    ASSERT_TRUE(settle(1));
    advance(0.5);
    EXPECT_GT(multicastCount(), sent);
}

TEST_F(DeviceConfigTest, SmartLink600sStartLineShowsNoPasswordInTheLogNorTheRemoteLog) {
    // Logging and the node setting are turned on, and "/appnode/save" is answered, so the start
    // line is also sent as a remote log request.
    manager->setIsShowLog(true);
    manager->setIsNode(true);
    reply("/appnode/save", "0");
    testsupport::LogCapture log;
    auto link = VLSmartLink600::make();
    link->setPassword(std::string("secret12"));
    link->start();
    ASSERT_TRUE(fetched());
    // This waits until the remote log request has reached the server before the bodies are
    // checked.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !server->requests(api("/appnode/save")).empty(); }, 5.0));
    link->stop();
    platform::RunLoop::runFor(0.2);
    EXPECT_TRUE(log.contains("SmartLink600 start, SSID:" + std::string(kHome) + ", password:******"));
    // The password appears nowhere in the local log or in any request body.
    EXPECT_EQ(log.joined().find("secret12"), std::string::npos);
    for (const auto& request : server->requests()) {
        EXPECT_EQ(request.body.find("secret12"), std::string::npos) << request.path;
    }
}

TEST_F(DeviceConfigTest, SmntParametersAndTheirFetch) {
    struct Case {
        nlohmann::json reply;
        std::optional<std::string> text;
    };
    for (const auto& c : std::vector<Case>{
             {{"A"}, "SMNT_A,A"},
             {{"A", "B", "D"}, "SMNT_A,B"},
             {{1, 2}, "SMNT_1,2"},
             {nlohmann::json::array(), std::nullopt},
             {{{"first", "A"}}, std::nullopt},
             {"A", std::nullopt},
             {nullptr, std::nullopt},
         }) {
        // A non-empty array gives its first two items, with the first repeated when there is only
        // one, and numbers written as digits. An empty array, an object, a string or null gives
        // nothing.
        EXPECT_EQ(VLSendSMNT::textForParameters(c.reply), c.text) << c.reply.dump();
    }

    // An empty array keeps "SMNT_0" and the fetch goes on every second; an object changes nothing;
    // a known text ends it.
    server->onJSON("/connectpre.json", nlohmann::json::array());
    // Mode 5, so no time limit stops the repeated fetch.
    start(5, 0);
    auto step = running<VLSMNTStep>();
    ASSERT_TRUE(fetched(1));
    advance(1.0);
    ASSERT_TRUE(fetched(2));
    // While no text is known, the default "SMNT_0" is kept and fetching goes on.
    EXPECT_EQ(step->sendSMNT()->smntStr(), "SMNT_0");
    EXPECT_TRUE(step->sendSMNT()->isFetching());
    server->onJSON("/connectpre.json", {{"first", "A"}});
    advance(1.0);
    ASSERT_TRUE(fetched(3));
    EXPECT_EQ(step->sendSMNT()->smntStr(), "SMNT_0");
    server->onJSON("/connectpre.json", nlohmann::json::array({"A"}));
    advance(1.0);
    ASSERT_TRUE(fetched(4));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return step->sendSMNT()->smntStr() == "SMNT_A,A"; }, 5.0));
    EXPECT_FALSE(step->sendSMNT()->isFetching());
    advance(5.0);
    drain();
    // The fetch stopped after the fourth reply, so no fifth request came in 5 s.
    EXPECT_EQ(server->requests("/connectpre.json").size(), 4u);
    auto broadcasts = network->sentTo(kSMNT);
    ASSERT_FALSE(broadcasts.empty());
    EXPECT_EQ(std::string(broadcasts.back().data.begin(), broadcasts.back().data.end()), "SMNT_A,A");
    // Over HTTPS to the web host's root.
    EXPECT_EQ(server->requests("/connectpre.json")[0].method, "POST");
}

// "connectpre.json" nested without end holds no parameters: neither of its two readers takes any,
// and SMNT discovery broadcasts its default while SmartLink 600 on its own has nothing to broadcast.
TEST_F(DeviceConfigTest, SmntParametersNestedWithoutEndAreNone) {
    struct Case {
        const char* reply;
        std::string body;
        std::string discoveryText;
        bool standAloneBroadcasts;
    };
    const std::vector<Case> cases = {
        {"two parameters", R"(["7","8"])", "SMNT_7,8", true},
        {"a first item nested 500,000 levels", "[" + testsupport::nestedJSON(500000) + ",\"8\"]", "SMNT_0", false},
    };
    for (const auto& c : cases) {
        // Clearing the requests restarts the fetch count, so each case waits for fetch 1 and then
        // fetch 2.
        server->clearRequests();
        size_t broadcastsBefore = network->countTo(kSMNT);
        server->on("/connectpre.json", [body = c.body](const testsupport::ReceivedRequest&) {
            return testsupport::HttpsReply{200, body, "application/json"};
        });
        auto smnt = VLSendSMNT::make();
        ASSERT_TRUE(fetched(1)) << c.reply;
        // Read after the first fetch. The deeply nested body leaves the default text.
        EXPECT_EQ(smnt->smntStr(), c.discoveryText) << c.reply;
        smnt->stop();

        auto link = VLSmartLink600::make();
        link->start();
        ASSERT_TRUE(fetched(2)) << c.reply;
        ASSERT_TRUE(settle(1)) << c.reply;
        // Its own SMNT broadcast starts at its 7th second.
        for (int second = 0; second < 8; ++second) advance(1.0);
        link->stop();
        drain();
        EXPECT_EQ(network->countTo(kSMNT) > broadcastsBefore, c.standAloneBroadcasts) << c.reply;
    }
}

TEST(SmntReplyRules, OneParseForEveryMode) {
    struct Case {
        std::string text;
        std::optional<VLSMNTReply> reply;
    };
    std::vector<Case> cases = {
        {"/105B0000000000D4/SMNT/1/5\n", VLSMNTReply{"105B0000000000D4", "105B", "5"}},
        {"x/105B0000000000D4MORE/a/b/5", VLSMNTReply{"105B0000000000D4", "105B", "5"}},
        {"/105B00D4/SMNT/1/5\n", VLSMNTReply{std::nullopt, std::nullopt, "5"}},
        {"/105B0000000000D4/SMNT/1/5/6", std::nullopt},
        {"/105B0000000000D4/SMNT/1", std::nullopt},
        {"", std::nullopt},
    };
    // readReply takes the 16 characters after the first slash as the id and its first four as the
    // company. The last field, without the newline, is the type. A shorter id gives no id and no
    // company but keeps the type. Anything but exactly four fields after the first slash gives
    // nothing, as does an empty string.
    for (const auto& c : cases) EXPECT_EQ(VLSendSMNT::readReply(c.text), c.reply) << c.text;
    // An IPv4-mapped IPv6 address gives the same text as the plain IPv4 address.
    EXPECT_EQ(VLSendSMNT::hostText(VLAsyncUdpSocket::addressWithHost("::ffff:192.0.2.7", 4000)), "192.0.2.7");
    EXPECT_EQ(VLSendSMNT::hostText(VLAsyncUdpSocket::addressWithHost("192.0.2.7", 4000)), "192.0.2.7");
}

TEST(SmntReplyRules, TheReplyFilter) {
    using Types = VLReplyFilter::Types;
    struct Case {
        std::optional<std::string> company;
        Types types;
        std::optional<std::string> replyCompany;
        std::string type;
        bool accepted;
    };
    // With no company and no types, any reply passes. Types compare as numbers, so "05" matches 5
    // and "5\r" matches "5". A set company refuses a reply with another company or with none. An
    // empty type list accepts any type. 1e300 matches no small type such as "1".
    std::vector<Case> cases = {
        {std::nullopt, std::nullopt, "105B", "1", true},
        {std::nullopt, Types{{5}}, "105B", "05", true},
        {std::nullopt, Types{{"5"}}, "105B", "5\r", true},
        {std::nullopt, Types{{5}}, std::nullopt, "5", true},
        {"105B", std::nullopt, std::nullopt, "5", false},
        {"105B", Types{std::vector<nlohmann::json>{}}, "105B", "9", true},
        {"105B", Types{{1, 2}}, "105B", "2", true},
        {"105B", Types{{1, 2}}, "105B", "3", false},
        {"105B", Types{{1, 2}}, "105C", "2", false},
        {std::nullopt, Types{{"x"}}, "105B", "0", true},
        {std::nullopt, Types{{1e300}}, "105B", "1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VLReplyFilter::accepts(c.company, c.types, c.replyCompany, c.type), c.accepted)
            << c.company.value_or("(nil)") << " " << (c.types ? nlohmann::json(*c.types).dump() : "(nil)") << " "
            << c.replyCompany.value_or("(nil)") << " " << c.type;
    }
}

}  // namespace
