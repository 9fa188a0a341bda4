// Soft-AP configuration against a device's access point on loopback: the simulated air cleaner's,
// and a test-owned one for devices that answer oddly. Timers run on the virtual clock; each tick is
// followed by the real exchange it causes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <thread>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/RunLoop.h"
#include "sdk/Config/VLAPConfig.h"
#include "sdk/Config/VLDeviceConfig.h"
#include "sdk/Config/VLServerSettings.h"
#include "tests/support/LocalCloudPeers.h"
#include "tests/support/ScriptedTCPPeer.h"
#include "tests/support/SdkServerTest.h"

namespace {

using FakeAccessPoint = testsupport::ScriptedTCPPeer;

constexpr const char* kDevice = "105B0000000000C3";
// Holds a space, a percent sign and the word "secret", which ThePasswordReachesNoLog looks for in
// every request to the server.
constexpr const char* kPassword = "Wi-Fi secret 7%";

// Turns each delegate call into one string so a run's reports compare as a list. offMain records
// whether any call came off the main thread.
class Recorder : public VLAPConfigDelegate {
public:
    void APConfigReceiceDeviceID(const std::string& id, const std::string& company, const std::string& type) override {
        record("identity " + id + " " + company + " " + type);
    }
    void APConfigReceiveOK() override { record("OK"); }
    void APConfigSuccessWithDeviceID(const std::optional<std::string>& id,
                                     const std::optional<std::string>& type) override {
        record("success " + id.value_or("(nil)") + " " + type.value_or("(nil)"));
    }
    void APConfigFailureWithError(const platform::Error& error) override {
        record("failure " + error.domain + " " + std::to_string(error.code));
    }
    void record(const std::string& call) {
        offMain |= !platform::isMainThread();
        calls.push_back(call);
    }
    std::vector<std::string> calls;
    bool offMain = false;
};

// Each test gets a scripted access point on loopback and points the soft-AP settings at it through
// the environment.
class VLAPConfigTest : public testsupport::SdkServerTest {
protected:
    void SetUp() override {
        SdkServerTest::SetUp();
        // The virtual clock is switched on before the object is made, so its timers move only when
        // tick advances the clock.
        platform::Clock::useVirtual();
        useAccessPoint(ap.port());
        config = std::make_shared<VLAPConfig>();
        config->setDelegate(recorder);
    }
    void TearDown() override {
        // The object is released before the environment variables it read are unset.
        config.reset();
        ::unsetenv("VELMORA_SOFTAP_HOST");
        ::unsetenv("VELMORA_SOFTAP_PORT");
        SdkServerTest::TearDown();
    }
    static void useAccessPoint(int port) {
        ::setenv("VELMORA_SOFTAP_HOST", "127.0.0.1", 1);
        ::setenv("VELMORA_SOFTAP_PORT", std::to_string(port).c_str(), 1);
    }
    // One step of the virtual clock, then the object's queue has run what fell due.
    void tick(double seconds = 1.0) {
        // What the last reply started (a send run's timer) is in place before time moves.
        if (config) config->queue()->sync([] {});
        // The second sync runs on the object's queue whatever the advance made due. drain then
        // runs the main queue's work, which is where delegate reports arrive, as offMain confirms.
        platform::Clock::advance(seconds);
        if (config) config->queue()->sync([] {});
        platform::RunLoop::drain();
    }
    // Waits in real time, up to 5 seconds, because the exchange runs over real loopback sockets.
    bool waitForCalls(size_t count) {
        return testsupport::pumpUntil([&] { return recorder->calls.size() >= count; }, 5.0);
    }
    // Gives the network a moment in which nothing is expected to happen.
    void quietMoment() {
        // 150 ms of real time for any stray write or reply to arrive before the counts are
        // checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        if (config) config->queue()->sync([] {});
        platform::RunLoop::drain();
    }
    // The probe reaches the device and reports its identity.
    void identify(const std::string& identity = std::string("/") + kDevice + "/SAP/1/1\n") {
        // The scripted access point answers each new connection with this line.
        ap.setIdentity(identity);
        config->connectAP();
        // tick(0) fires the probe's first attempt without moving the clock.
        tick(0);
        ASSERT_TRUE(waitForCalls(1));
    }
    std::string message(const std::string& ssid = "HomeNet", const std::string& password = kPassword) const {
        // The exact bytes the device should receive, used to count writes at the access point.
        return VLAPConfig::configurationMessage(kDevice, ssid, password);
    }

    FakeAccessPoint ap;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<VLAPConfig> config;
};

// The expected results give the rules. The line splits on '/' and needs at least four parts. The
// id is the first 16 characters, not bytes, of part 1, and the company is its first 4. The type is
// the last part with every line feed removed but carriage returns kept, so "/…/SAP/1/7\r\n" gives
// "7\r".
TEST(VLAPConfigRules, IdentityLines) {
    struct Case {
        std::string line;
        std::optional<VLAPIdentity> identity;
    };
    // Sixteen characters of three UTF-8 bytes each, so a cut made by bytes would split a
    // character.
    const std::string chinese16 = "设备设备设备设备设备设备设备设备";
    std::vector<Case> cases = {
        {"/105B0000000000A1/SAP/1/7\n", VLAPIdentity{"105B0000000000A1", "105B", "7"}},
        // Field 0 is not read; a longer field 1 gives its first 16 characters; every line feed goes.
        {"x/105B0000000000A1EXTRA/a/b/1\n2\n", VLAPIdentity{"105B0000000000A1", "105B", "12"}},
        {"/105B0000000000A1/SAP/3", VLAPIdentity{"105B0000000000A1", "105B", "3"}},
        {"/105B0000000000A1/SAP/1/7\r\n", VLAPIdentity{"105B0000000000A1", "105B", "7\r"}},
        {"/" + chinese16 + "/SAP/1/1", VLAPIdentity{chinese16, "设备设备", "1"}},
        {"/105B00000000A1/SAP/1/7", std::nullopt},  // 14 characters: no device id
        {"/105B0000000000A1/SAP", std::nullopt},    // 3 parts
        {"", std::nullopt},
        {"OK", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(VLAPConfig::readIdentity(c.line), c.identity) << c.line;
}

// A company, when given, must equal the identity's. A non-empty type list must contain the type,
// compared by value, so the number 1 matches "01" and the text "4" matches "4". An empty or absent
// list accepts any type.
TEST(VLAPConfigRules, CompanyAndTypeFilter) {
    using Types = std::optional<std::vector<nlohmann::json>>;
    struct Case {
        std::optional<std::string> company;
        Types types;
        std::string type;
        bool accepted;
    };
    std::vector<Case> cases = {
        {"105B", Types{{1, 2}}, "2", true},
        {"105B", Types{{1, 2}}, "3", false},
        {"105A", Types{{1, 2}}, "2", false},
        {"105B", Types{std::vector<nlohmann::json>{}}, "9", true},  // empty types: the company alone
        {"105B", std::nullopt, "9", true},
        {std::nullopt, Types{{"2", "4"}}, "4", true},  // no company: the types alone, texts by value
        {std::nullopt, Types{{"2", "4"}}, "5", false},
        {std::nullopt, Types{{1}}, "01", true},
        {"105A", std::nullopt, "1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VLAPConfig::accepts(c.company, c.types, {"105B0000000000A1", "105B", c.type}), c.accepted)
            << c.company.value_or("(nil)") << " " << c.type;
    }
}

// Layout: "/" + id + "/S99/1/" + ssid + "," + password + "!", with no escaping and no line end.
// For ssid "家" and an empty password that is 17 + 7 + 3 + 1 + 1 = 29 bytes.
TEST(VLAPConfigRules, TheMessageBytes) {
    EXPECT_EQ(VLAPConfig::configurationMessage("105B0000000000A1", "HomeNet", "pa,ss!"),
              "/105B0000000000A1/S99/1/HomeNet,pa,ss!!");
    EXPECT_EQ(VLAPConfig::configurationMessage("105B0000000000A1", "家", ""), "/105B0000000000A1/S99/1/家,!");
    EXPECT_EQ(VLAPConfig::configurationMessage("105B0000000000A1", "家", "").size(), 29u) << "UTF-8, no line end";
}

// The defaults are checked with neither variable set. A port text outside 1 to 65535, or not a
// number, such as "0", "65536" or "x", leaves the default 2000 in place.
TEST(VLAPConfigSettings, TheAccessPointAddressIsASetting) {
    EXPECT_EQ(VLServerSettings::softAPHost(), "192.168.1.1");
    EXPECT_EQ(VLServerSettings::softAPPort(), 2000);
    ::setenv("VELMORA_SOFTAP_HOST", "127.0.0.1", 1);
    const std::pair<const char*, uint16_t> ports[] = {{"2001", 2001}, {"0", 2000}, {"65536", 2000}, {"x", 2000}};
    for (auto [text, port] : ports) {
        ::setenv("VELMORA_SOFTAP_PORT", text, 1);
        EXPECT_EQ(VLServerSettings::softAPPort(), port) << text;
    }
    EXPECT_EQ(VLServerSettings::softAPHost(), "127.0.0.1");
    ::unsetenv("VELMORA_SOFTAP_HOST");
    ::unsetenv("VELMORA_SOFTAP_PORT");
}

// The simulated air cleaner takes the network and answers "OK"; the step-by-step form reports the
// identity, then the acknowledgement with no remembered identity.
TEST_F(VLAPConfigTest, TheSimulatedAirCleanerTakesTheNetwork) {
    testsupport::TempDir logs;
    // Both ports come from the loopback range, so the simulator's broker port never clashes with
    // the soft-AP port.
    int port = testsupport::freeLoopbackPort();
    testsupport::ChildProcess device(
        {AIRCLEANER_SIM_BINARY, "--device-id", kDevice, "--device-key", "key-C3", "--type", "1", "--softap-port",
         std::to_string(port), "--provisioning", "1", "--broker-port", std::to_string(testsupport::freeLoopbackPort())},
        logs.path() + "/device.log");
    // The simulator must be listening before tick(0) fires the probe's first attempt.
    ASSERT_TRUE(testsupport::waitForPort(port));
    useAccessPoint(port);
    config->connectAP();
    tick(0);
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(recorder->calls[0], std::string("identity ") + kDevice + " 105B 1");
    config->sendDeviceID(kDevice, std::string("HomeNet"), std::string(kPassword));
    // tick(0) first, then tick(1), stopping as soon as "OK" is reported; at most three ticks.
    for (int i = 0; i < 3 && recorder->calls.size() < 2; ++i) tick(i == 0 ? 0 : 1);
    ASSERT_TRUE(waitForCalls(3));
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{std::string("identity ") + kDevice + " 105B 1", "OK", "success (nil) (nil)"}));
    // Every report, including the identity, reached the delegate on the main thread.
    EXPECT_FALSE(recorder->offMain);
    EXPECT_TRUE(testsupport::pumpUntil(
        [&] {
            auto text = platform::Files::read(logs.path() + "/device.log");
            return text && text->find("decoded softap ssid-hex=486f6d654e6574 ssid=\"HomeNet\"") != std::string::npos;
        },
        5.0));
    EXPECT_EQ(config->count2(), 3);
}

// With no "OK" the message goes out on ticks 3 to 6, and tick 7 reports as if acknowledged.
TEST_F(VLAPConfigTest, ADeviceThatNeverSaysOKGetsFourWritesThenTheRunReports) {
    // With identify's tick(0) counted as tick 1, the loop runs ticks 2 to 6.
    identify();
    config->sendDeviceID(kDevice, std::string("HomeNet"), std::string(kPassword));
    tick(0);
    for (size_t t = 2; t <= 6; ++t) {
        tick(1);
        // From tick 3 on, the write count is t - 2: one at tick 3, four at tick 6.
        size_t expected = t < 3 ? 0 : t - 2;
        EXPECT_TRUE(ap.waitFor([&] { return ap.countReceived(message()) == expected; })) << "tick " << t;
    }
    quietMoment();
    // After four writes only the identity has been reported.
    EXPECT_EQ(recorder->calls.size(), 1u);
    // Tick 7 reports "OK" and then success, although the device never answered.
    tick(1);
    ASSERT_TRUE(waitForCalls(3));
    EXPECT_EQ(recorder->calls[1], "OK");
    EXPECT_EQ(recorder->calls[2], "success (nil) (nil)");
    // Three more ticks bring neither a fifth write nor another report.
    for (int t = 0; t < 3; ++t) tick(1);
    quietMoment();
    EXPECT_EQ(ap.countReceived(message()), 4u);
    EXPECT_EQ(recorder->calls.size(), 3u);
    EXPECT_EQ(ap.received(), message() + message() + message() + message()) << "only the message is sent";
}

TEST_F(VLAPConfigTest, AnOKAnywhereInTheReplyEndsTheRunOnce) {
    // "OK" inside other text still counts as the acknowledgement.
    ap.setReply(std::string("xxOKxx"));
    identify();
    config->sendDeviceID(kDevice, std::string("HomeNet"), std::string(kPassword));
    tick(0);
    tick(1);
    tick(1);
    ASSERT_TRUE(waitForCalls(3));
    EXPECT_EQ(recorder->calls[1], "OK");
    // Eight more ticks after the acknowledgement bring no second report and no second write.
    for (int t = 0; t < 8; ++t) tick(1);
    quietMoment();
    EXPECT_EQ(recorder->calls.size(), 3u) << "no second report";
    EXPECT_EQ(ap.countReceived(message()), 1u);
}

TEST_F(VLAPConfigTest, AnEmptyNetworkNameSendsNothingAnEmptyPasswordIsSent) {
    identify();
    // An empty ssid, an absent ssid and an empty device id each lead to no write and no report,
    // even after eight ticks.
    config->sendDeviceID(kDevice, std::string(""), std::string(kPassword));
    config->sendDeviceID(kDevice, std::nullopt, std::string(kPassword));
    config->sendDeviceID(std::string(""), std::string("HomeNet"), std::string(kPassword));
    for (int t = 0; t < 8; ++t) tick(1);
    quietMoment();
    EXPECT_EQ(config->count2(), 0);
    EXPECT_TRUE(ap.received().empty());
    EXPECT_EQ(recorder->calls.size(), 1u);

    // An empty password is still sent, giving "…/HomeNet,!".
    config->sendDeviceID(kDevice, std::string("HomeNet"), std::string(""));
    tick(0);
    tick(1);
    tick(1);
    EXPECT_TRUE(ap.waitFor([&] { return ap.received() == message("HomeNet", ""); }));
}

// Replies that are no identity leave the probe going: it reconnects a second later.
TEST_F(VLAPConfigTest, OddIdentityRepliesAreIgnored) {
    // A too-short id, too few parts, a reply that starts with bytes that are not UTF-8, and a bare
    // "OK": the probe takes none of them as an identity.
    const std::vector<std::string> odd = {"/105B00000A1/SAP/1/7\n", "/105B0000000000A1/SAP",
                                          "\xff\xfe/105B0000000000A1/S/1/1", "OK"};
    testsupport::LogCapture log;
    manager->setIsShowLog(true);
    ap.setIdentity(odd[0]);
    config->connectAP();
    tick(0);
    for (size_t i = 0; i < odd.size(); ++i) {
        // Each odd reply costs one connection, so odd[i] is seen on connection i + 1.
        ASSERT_TRUE(ap.waitFor([&] { return ap.connections() == i + 1; }));
        quietMoment();
        EXPECT_TRUE(recorder->calls.empty()) << odd[i];
        // The next connection gets the next line; after the odd ones, a true identity.
        ap.setIdentity(i + 1 < odd.size() ? odd[i + 1] : std::string("/") + kDevice + "/SAP/1/1\n");
        tick(1);
    }
    ASSERT_TRUE(waitForCalls(1));
    // Four odd replies plus the true one give count1 the expected 5.
    EXPECT_EQ(config->count1(), static_cast<long long>(odd.size()) + 1);
    EXPECT_TRUE(log.contains("APConfig socket receive:(null)")) << "a reply that is not UTF-8 is logged as no text";
}

// Nobody answers: 59 attempts a second apart, then the probe ends with a failure.
TEST_F(VLAPConfigTest, AProbeWithoutAnswerGivesUpWithAFailure) {
    config->connectAP();
    tick(0);
    // Each tick(1) after a connection makes the next attempt. The tick after attempt 59 ends the
    // probe instead of connecting again.
    for (size_t attempt = 1; attempt <= 59; ++attempt) {
        ASSERT_TRUE(ap.waitFor([&] { return ap.connections() == attempt; })) << attempt;
        tick(1);
    }
    // count1 is expected to read 60 although only 59 connections reach the access point.
    EXPECT_EQ(config->count1(), 60);
    for (int t = 0; t < 5; ++t) tick(1);
    quietMoment();
    EXPECT_EQ(ap.connections(), 59u);
    // The one report is a failure with domain "error" and code 0.
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"failure error 0"});
}

// Whatever happens, a run of the filtering form, on its own or as the dispatcher's mode 0, ends in
// exactly one report, and nothing follows it.
TEST_F(VLAPConfigTest, EveryFilteringRunEndsInExactlyOneReport) {
    using Types = std::optional<std::vector<nlohmann::json>>;
    // An identity line carrying the given type, which the filter {1, 2} accepts only for "1" or
    // "2".
    auto line = [](const char* type) { return std::string("/") + kDevice + "/SAP/1/" + type + "\n"; };
    auto identity = [](const char* type) { return std::string("identity ") + kDevice + " 105B " + type; };
    struct Case {
        const char* run;
        std::optional<std::string> deviceSays;  // its identity line; none: it stays silent
        std::optional<std::string> reply;       // to the configuration message
        std::string ssid;
        long limit;
        bool mode0;  // through the dispatcher, which reports success and failure only
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"a device that takes the network",
         line("2"),
         "OK",
         "HomeNet",
         30,
         false,
         {identity("2"), "OK", std::string("success ") + kDevice + " 2"}},
        {"a device the filter refuses",
         line("3"),
         "OK",
         "HomeNet",
         30,
         false,
         {identity("3"), "failure 厂商ID或类型错误 0"}},
        {"no network name to send", line("2"), "OK", "", 30, false, {identity("2"), "failure error 0"}},
        {"nobody answering", std::nullopt, std::nullopt, "HomeNet", 0, false, {"failure error 0"}},
        {"a device that never says OK, past the time limit",
         line("2"),
         std::nullopt,
         "HomeNet",
         4,
         false,
         {identity("2"), "failure error 0"}},
        {"mode 0 past its time limit", line("2"), std::nullopt, "HomeNet", 4, true, {"failure error 0"}},
        {"mode 0 with nobody answering", std::nullopt, std::nullopt, "HomeNet", 120, true, {"failure error 0"}},
        {"mode 0 taking the network",
         line("2"),
         "OK",
         "HomeNet",
         120,
         true,
         {std::string("success ") + kDevice + " 2"}},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh recorder. The access point's identity and reply are set before
        // the run starts, because the first connection reads them.
        recorder = std::make_shared<Recorder>();
        ap.setIdentity(c.deviceSays);
        ap.setReply(c.reply);
        if (c.mode0) {
            auto record = recorder;
            // Mode 0 goes through the dispatcher with success and failure callbacks instead of a
            // delegate. The object is taken from the dispatcher's live run so that tick can sync
            // its queue.
            VLDeviceConfig::configWithMode(
                0, c.ssid, std::string(kPassword), std::string("105B"), Types{{1, 2}}, c.limit,
                [record](const std::optional<std::string>& id, const std::optional<std::string>& type) {
                    record->APConfigSuccessWithDeviceID(id, type);
                },
                [record](const platform::Error& error) { record->APConfigFailureWithError(error); });
            config = std::static_pointer_cast<VLAPConfig>(VLDeviceConfig::live()->configObject());
        } else {
            config = std::make_shared<VLAPConfig>();
            config->setDelegate(recorder);
            config->configWithSSID(c.ssid, std::string(kPassword), std::string("105B"), Types{{1, 2}}, c.limit);
        }
        tick(0);
        // The probe reaches the device before time moves on.
        if (c.deviceSays && !c.mode0) {
            ASSERT_TRUE(waitForCalls(1)) << c.run;
        }
        if (c.deviceSays && c.mode0) {
            ASSERT_TRUE(ap.waitFor([&] { return ap.connections() > 0; })) << c.run;
        }
        // Seventy virtual seconds, one tick at a time, with a short real pause after each tick
        // while a case that expects "OK" still has a report outstanding.
        for (int second = 0; second < 70; ++second) {
            tick(1);
            // An acknowledgement on its way arrives before the next write.
            if (c.reply && !c.calls.empty() && recorder->calls.size() < c.calls.size()) quietMoment();
        }
        quietMoment();
        EXPECT_EQ(recorder->calls, c.calls) << c.run;
        // Both the object's run and the dispatcher's are stopped before the next case reuses the
        // access point.
        config->stop();
        VLDeviceConfig::stopConfig();
    }
}

TEST_F(VLAPConfigTest, TheFilteringFormSendsToAcceptedDevicesOnly) {
    using Types = std::optional<std::vector<nlohmann::json>>;
    ap.setReply(std::string("OK"));
    ap.setIdentity(std::string("/") + kDevice + "/SAP/1/2\n");
    // Type 2 is in {1, 2}, so this run writes the message and, on "OK", reports success with the
    // device's id and type, which the object then keeps.
    config->configWithSSID(std::string("HomeNet"), std::string(kPassword), std::string("105B"), Types{{1, 2}});
    tick(0);
    ASSERT_TRUE(waitForCalls(1));
    tick(1);
    tick(1);
    ASSERT_TRUE(waitForCalls(3));
    EXPECT_EQ(recorder->calls[2], std::string("success ") + kDevice + " 2");
    EXPECT_EQ(config->deviceID(), kDevice);
    EXPECT_EQ(config->type(), "2");

    // A second object meets type 3, which the filter refuses. It fails with the filter's error,
    // logs it and writes nothing.
    auto other = std::make_shared<VLAPConfig>();
    auto refused = std::make_shared<Recorder>();
    other->setDelegate(refused);
    ap.setIdentity(std::string("/") + kDevice + "/SAP/1/3\n");
    testsupport::LogCapture log;
    other->configWithSSID(std::string("HomeNet"), std::string(kPassword), std::string("105B"), Types{{1, 2}});
    // The clock is advanced directly, because tick syncs only config's queue. The refusal is
    // awaited in real time.
    platform::Clock::advance(0);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return refused->calls.size() >= 2; }, 5.0));
    EXPECT_EQ(refused->calls[1], "failure 厂商ID或类型错误 0");
    EXPECT_TRUE(log.contains("厂商ID或类型错误"));
    for (int t = 0; t < 4; ++t) platform::Clock::advance(1);
    quietMoment();
    // "/S99/" was received only once, in the first object's message.
    EXPECT_EQ(ap.countReceived("/S99/"), 1u) << "the refused device got nothing";
    // A refused run leaves no device id behind.
    EXPECT_FALSE(other->deviceID());
}

TEST_F(VLAPConfigTest, StopEndsEveryRunAndNothingIsReportedAfterIt) {
    // Mid-probe.
    config->connectAP();
    tick(0);
    // Stopping mid-probe: five more ticks make no second connection.
    ASSERT_TRUE(ap.waitFor([&] { return ap.connections() == 1; }));
    config->stop();
    for (int t = 0; t < 5; ++t) tick(1);
    quietMoment();
    EXPECT_EQ(ap.connections(), 1u);

    // Mid-send, with the acknowledgement already on its way, and handled after stop() was called but
    // before it took effect. The object's queue is held twice: the tick that writes the message
    // waits behind the first hold, so that nothing of the exchange is handled while time moves
    // (the main queue runs then, and a report made then is rightly delivered); the acknowledgement
    // waits behind the second, let go once stop() is under way.
    ap.setReply(std::string("OK"));
    identify();
    config->sendDeviceID(kDevice, std::string("HomeNet"), std::string(kPassword));
    // Advanced directly instead of through tick, so nothing waits on the object's queue while it
    // is held.
    platform::Clock::advance(0);
    platform::Clock::advance(1);
    std::promise<void> writeHeld, acknowledgementHeld;
    // First hold: the write that the next advance makes due queues behind it.
    config->queue()->async([held = writeHeld.get_future().share()] { held.wait(); });
    platform::Clock::advance(1);
    // Second hold: the "OK" that follows the write is handled only after this is released.
    config->queue()->async([held = acknowledgementHeld.get_future().share()] { held.wait(); });
    writeHeld.set_value();
    ASSERT_TRUE(ap.waitFor([&] { return ap.countReceived(message()) == 1; }));
    // Gives the "OK" time to reach the object's socket while the second hold still blocks its
    // handling.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Releases the second hold 100 ms later, while stop() runs on this thread.
    std::thread releaser([&acknowledgementHeld] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        acknowledgementHeld.set_value();
    });
    config->stop();
    releaser.join();
    platform::RunLoop::drain();
    for (int t = 0; t < 5; ++t) tick(1);
    quietMoment();
    // Only the identity was reported: the "OK" handled after stop() was called produced neither
    // "OK" nor success.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{std::string("identity ") + kDevice + " 105B 1"}));
    EXPECT_EQ(ap.countReceived(message()), 1u);
}

TEST_F(VLAPConfigTest, DestructionMidRunEndsTimersAndSocket) {
    ap.setIdentity(std::nullopt);
    config->connectAP();
    tick(0);
    ASSERT_TRUE(ap.waitFor([&] { return ap.connections() == 1; }));
    // The last reference is dropped mid-probe: five ticks make no further connection.
    config.reset();
    for (int t = 0; t < 5; ++t) tick(1);
    quietMoment();
    EXPECT_EQ(ap.connections(), 1u);

    config = std::make_shared<VLAPConfig>();
    config->setDelegate(recorder);
    identify();
    config->sendDeviceID(kDevice, std::string("HomeNet"), std::string(kPassword));
    tick(0);
    tick(1);
    tick(1);
    ASSERT_TRUE(ap.waitFor([&] { return ap.countReceived(message()) == 1; }));
    // The last reference is dropped after the first write: six ticks bring no second write and no
    // further report.
    config.reset();
    for (int t = 0; t < 6; ++t) tick(1);
    quietMoment();
    EXPECT_EQ(ap.countReceived(message()), 1u);
    EXPECT_EQ(recorder->calls.size(), 1u);
}

// With the console and the remote log both on, the password shows in neither: only what the
// device sends is logged.
TEST_F(VLAPConfigTest, ThePasswordReachesNoLog) {
    manager->setIsShowLog(true);
    manager->setIsNode(true);
    // The server answers the remote-log endpoint with "0". At least two posts are awaited, which
    // is then the count of logged device replies.
    reply("/appnode/save", "0");
    testsupport::LogCapture log;
    ap.setReply(std::string("OK"));
    identify();
    config->sendDeviceID(kDevice, std::string("HomeNet"), std::string(kPassword));
    tick(0);
    tick(1);
    tick(1);
    ASSERT_TRUE(waitForCalls(3));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server->requests(api("/appnode/save")).size() >= 2; }, 5.0));
    // 0.2 seconds for any later posts to arrive before the bodies are checked.
    platform::RunLoop::runFor(0.2);
    EXPECT_TRUE(log.contains("APConfig socket receive:/105B0000000000C3/SAP/1/1"));
    EXPECT_TRUE(log.contains("APConfig socket receive:OK"));
    // Neither the whole password nor any form of it appears in the console log, which still shows
    // both device replies.
    EXPECT_EQ(log.joined().find(kPassword), std::string::npos);
    // Every request body and form value must be free of "secret", part of the password, so even a
    // partial copy of it would be caught.
    for (const auto& request : server->requests()) {
        EXPECT_EQ(request.body.find("secret"), std::string::npos) << request.body;
        for (const auto& [key, value] : request.form) EXPECT_EQ(value.find("secret"), std::string::npos) << key;
    }
}

}  // namespace
