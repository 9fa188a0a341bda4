// The whole road through the real mosquitto with the local cloud's plug-in: controls posted to the
// cloud reach the simulated air cleaner, and its status comes back to the owner's phone client,
// which never subscribes.
#include <gtest/gtest.h>

#include <asio.hpp>

#include <chrono>
#include <sstream>
#include <thread>

#include "tests/support/LocalCloudPeers.h"

using localcloudtest::PhoneClient;
using nlohmann::json;

namespace {

constexpr const char* kDevice = "105B0000000000A1";
constexpr const char* kDeviceKey = "device-key-A1";
constexpr const char* kPassword = "owner-password";

std::string code(const json& reply) { return reply.value("result_code", "<none>"); }

// Splits the text after the last '/' at each comma. For example, "/105B0000000000A1/S00/1/1,3,0"
// gives "1", "3" and "0". A topic without '/' makes rfind return npos, and npos + 1 wraps to 0, so
// the whole topic is split.
std::vector<std::string> statusFields(const std::string& topic) {
    std::vector<std::string> fields;
    auto data = topic.substr(topic.rfind('/') + 1);
    std::stringstream in(data);
    std::string field;
    while (std::getline(in, field, ',')) fields.push_back(field);
    return fields;
}

// rfind(prefix, 0) == 0 is a starts-with test for this device's S00 status topics. Requiring
// exactly 16 fields means a short record fails the match and is never indexed past its end.
// `field` counts from 0.
bool isStatusWith(const std::string& topic, std::size_t field, const std::string& value) {
    if (topic.rfind(std::string("/") + kDevice + "/S00/1/", 0) != 0) return false;
    auto fields = statusFields(topic);
    return fields.size() == 16 && fields[field] == value;
}

class BrokerRoadTest : public ::testing::Test {
protected:
    // The broker starts before the cloud, and then the account is made with kDevice bound to it.
    // The returned token serves both as the API token and as the phone's broker user name.
    void SetUp() override {
        peers.startBroker();
        peers.startCloud();
        owner = peers.client().makeAccountWithDevice("13800000010", kPassword, kDevice, kDeviceKey);
    }

    // Polls the cloud every 50 ms for up to 10 s and returns true as soon as the listed state
    // equals `online`, so the same helper waits for a device to arrive or to leave.
    bool waitForOnline(const std::string& token, const std::string& id, bool online) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (peers.client().deviceOnline(token, id) == online) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // control_data is JSON text built by concatenation, so `value` must not contain a quote. For
    // example, value "1" gives {"value":"1"}.
    json control(const std::string& token, const std::string& sensor, const std::string& value) {
        return peers.client().post("/sensor/control", {{"token", token},
                                                       {"device_id", kDevice},
                                                       {"sensor_id", sensor},
                                                       {"sensor_type", "1"},
                                                       {"control_data", "{\"value\":\"" + value + "\"}"}});
    }

    localcloudtest::Peers peers;
    std::string owner;
};

TEST_F(BrokerRoadTest, ControlReachesTheDeviceAndItsStatusReachesOnlyTheOwnersPhone) {
    // The returned handle is what stopProcess needs at the end of the test.
    std::size_t device = peers.startDevice(kDevice, kDeviceKey);
    ASSERT_TRUE(waitForOnline(owner, kDevice, true)) << peers.logs();

    PhoneClient phone;
    // connect returns the CONNACK code, and 0 means the broker accepted the session.
    ASSERT_EQ(phone.connect(peers.brokerPort(), owner, kPassword), 0) << peers.logs();
    // The stranger's token is valid, but its account owns only B2, never kDevice.
    std::string strangerToken =
        peers.client().makeAccountWithDevice("13800000011", "other", "105B0000000000B2", "device-key-B2");
    PhoneClient stranger;
    ASSERT_EQ(stranger.connect(peers.brokerPort(), strangerToken, "other"), 0);

    auto reply = control(owner, "06", "1");
    ASSERT_EQ(code(reply), "0") << reply.dump();
    EXPECT_TRUE(phone.waitForTopic([](const std::string& t) { return isStatusWith(t, 5, "1"); })) << peers.logs();

    // The record is expected to carry "011E" in field 3 although "0130" was sent, so the check
    // does not rely on the sent text coming back unchanged.
    ASSERT_EQ(code(control(owner, "04", "0130")), "0");
    EXPECT_TRUE(phone.waitForTopic([](const std::string& t) { return isStatusWith(t, 3, "011E"); }));

    // A status request brings one more full record.
    std::size_t before = phone.topics().size();
    // `before` is taken before the request, and the predicate ignores the topic text, so any topic
    // arriving after it counts as the answer.
    ASSERT_EQ(code(control(owner, "00", "-1")), "0");
    EXPECT_TRUE(phone.waitForTopic([&](const std::string&) { return phone.topics().size() > before; }));

    // The cloud followed the status too.
    auto list = peers.client().post("/device/list", {{"token", owner}});
    // value("s00", "") guards a missing key. The indexing assumes the owner's first group holds
    // this device first.
    std::string s00 = list["result_data"][0]["devices"][0].value("s00", "");
    EXPECT_EQ(s00.rfind("S00,", 0), 0u) << s00;

    // Another account controls nothing here and hears nothing of it.
    EXPECT_EQ(code(control(strangerToken, "06", "0")), "20001");
    // A graceful stop, so the offline topic awaited next comes from the device itself.
    peers.stopProcess(device);
    EXPECT_TRUE(phone.waitForTopic([](const std::string& t) { return t == std::string("/") + kDevice + "/S-1/1/0"; }));
    EXPECT_TRUE(waitForOnline(owner, kDevice, false));
    // This runs after the offline topic reached the phone, so any topic for kDevice the stranger
    // had been sent would already be recorded.
    for (const auto& t : stranger.topics()) EXPECT_EQ(t.find(kDevice), std::string::npos) << t;
}

TEST_F(BrokerRoadTest, TheModelsFanLevelsATimerOnATimeScaleAndLeavingTheBrokerWithTheStateKept) {
    // A type "3" model: three fan levels; its timer runs a minute a second.
    std::string token =
        peers.client().makeAccountWithDevice("13800000012", kPassword, "105B0000000000C3", "device-key-C3", "3");
    const std::string device = "105B0000000000C3";
    localcloudtest::DeviceOptions options;
    options.type = "3";
    // With timeScale 60, the device's timer counts one minute per real second.
    options.timeScale = 60;
    std::size_t handle = peers.startDevice(device, "device-key-C3", options);
    ASSERT_TRUE(waitForOnline(token, device, true)) << peers.logs();
    auto list = peers.client().post("/device/list", {{"token", token}});
    EXPECT_EQ(list["result_data"][0]["devices"][0].value("type", ""), "3");
    PhoneClient phone;
    ASSERT_EQ(phone.connect(peers.brokerPort(), token, kPassword), 0) << peers.logs();
    // The inner lambda captures `field` and `value` by reference. That holds because waitForTopic
    // runs within this call.
    auto status = [&](std::size_t field, const std::string& value) {
        return phone.waitForTopic([&](const std::string& t) {
            if (t.rfind("/" + device + "/S00/1/", 0) != 0) return false;
            auto fields = statusFields(t);
            return fields.size() == 16 && fields[field] == value;
        });
    };
    auto controlC3 = [&](const std::string& sensor, const std::string& value) {
        return code(peers.client().post("/sensor/control", {{"token", token},
                                                            {"device_id", device},
                                                            {"sensor_id", sensor},
                                                            {"sensor_type", "1"},
                                                            {"control_data", "{\"value\":\"" + value + "\"}"}}));
    };
    ASSERT_EQ(controlC3("02", "3"), "0");
    EXPECT_TRUE(status(1, "3")) << peers.logs();
    // The cloud still answers "0" for level 4. The refusal shows only in the device's log, so the
    // test waits for that line there.
    ASSERT_EQ(controlC3("02", "4"), "0");
    peers.waitForDeviceLog(handle, "control S02 4 refused");
    EXPECT_NE(peers.deviceLog(handle).find("control S02 4 refused"), std::string::npos) << peers.deviceLog(handle);

    // 0:01 runs out in about a second of real time: the device is off and says so.
    ASSERT_EQ(controlC3("01", "1"), "0");
    // A timer of "0001" should end within about a second. The next wait looks for fields 0 and 2
    // both "0", and the 4 s bound checks that the time scale took effect.
    ASSERT_EQ(controlC3("04", "0001"), "0");
    EXPECT_TRUE(status(2, "1"));
    auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(phone.waitForTopic([&](const std::string& t) {
        auto fields = statusFields(t);
        return t.rfind("/" + device + "/S00/1/", 0) == 0 && fields.size() == 16 && fields[0] == "0" && fields[2] == "0";
    }));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    EXPECT_TRUE(peers.waitForDeviceLog(handle, "timer ran out, switched off"));

    // Off the broker and back: "offline", then "online" and the status as it was.
    ASSERT_EQ(controlC3("09", "1"), "0");
    EXPECT_TRUE(status(8, "1"));
    // dropDevice leaves the broker without stopping the process, so the device keeps the fan level
    // and field 8 set before it.
    peers.dropDevice(handle);
    EXPECT_TRUE(phone.waitForTopic([&](const std::string& t) { return t == "/" + device + "/S-1/1/0"; }));
    EXPECT_TRUE(waitForOnline(token, device, false));
    // "20004" is the code a control gets while the device is off the broker.
    EXPECT_EQ(controlC3("01", "1"), "20004") << "refused while it is away";
    // Only topics after `before` are scanned, so the match must be a record sent after the return.
    // Fan level 3 in field 1 and field 8 at "1" show the state survived.
    std::size_t before = phone.topics().size();
    peers.returnDevice(handle);
    EXPECT_TRUE(phone.waitForTopic([&](const std::string& t) { return t == "/" + device + "/S-1/1/1"; }));
    EXPECT_TRUE(phone.waitForTopic([&](const std::string&) {
        auto topics = phone.topics();
        for (std::size_t i = before; i < topics.size(); ++i) {
            auto fields = statusFields(topics[i]);
            if (topics[i].rfind("/" + device + "/S00/1/", 0) == 0 && fields.size() == 16 && fields[1] == "3" &&
                fields[8] == "1")
                return true;
        }
        return false;
    }));
    EXPECT_TRUE(waitForOnline(token, device, true)) << peers.logs();
    peers.dropDevice(handle);
    // A second drop of a device already away must be a no-op, since one return brings it back
    // online.
    peers.dropDevice(handle);  // already away: nothing
    peers.returnDevice(handle);
    EXPECT_TRUE(waitForOnline(token, device, true)) << peers.logs();
}

TEST_F(BrokerRoadTest, PhoneSessionOutlivesItsTokenUntilTheAccountsSessionsEnd) {
    peers.startDevice(kDevice, kDeviceKey);
    ASSERT_TRUE(waitForOnline(owner, kDevice, true)) << peers.logs();
    PhoneClient phone;
    ASSERT_EQ(phone.connect(peers.brokerPort(), owner, kPassword), 0);

    // The SDK refreshes its token but keeps its push connection signed in with the old one.
    peers.client().local("/clock/advance", {{"seconds", "7000"}});
    auto refreshed = peers.client().post("/user/refresh_token", {{"token", owner}});
    ASSERT_EQ(code(refreshed), "0");
    std::string fresh = refreshed["result_data"].value("access_token", "");
    peers.client().local("/clock/advance", {{"seconds", "1000"}});
    ASSERT_EQ(code(control(fresh, "07", "1")), "0");
    EXPECT_TRUE(phone.waitForTopic([](const std::string& t) { return isStatusWith(t, 6, "1"); })) << peers.logs();

    // A password reset ends every session of the account, the push connection's included.
    const std::string mobile = "13800000010";
    ASSERT_EQ(
        code(peers.client().post("/common/message_valid", {{"mobile", mobile}, {"type", "2"}, {"area_code", "86"}})),
        "0");
    // The local endpoint hands back the ticket and code that the reset step needs.
    auto sms = peers.client().local("/sms_code", {{"mobile", mobile}})["result_data"];
    // The password is sent as its md5 form, while login and the broker take the plain text.
    ASSERT_EQ(code(peers.client().post("/user/forgotpwd_mobile", {{"password", localcloudtest::md5("new-password")},
                                                                  {"ticket", sms.value("ticket", "")},
                                                                  {"valid_code", sms.value("code", "")}})),
              "0");
    std::string after = peers.client().login(mobile, "new-password");
    ASSERT_EQ(code(control(after, "08", "1")), "0");
    // The witness signs in with the new token. Once it has seen the sensor 09 status, the sensor
    // 08 status sent earlier would already have reached the phone if its session were still open.
    PhoneClient witness;
    ASSERT_EQ(witness.connect(peers.brokerPort(), after, "new-password"), 0);
    ASSERT_EQ(code(control(after, "09", "1")), "0");
    ASSERT_TRUE(witness.waitForTopic([](const std::string& t) { return isStatusWith(t, 8, "1"); }));
    for (const auto& t : phone.topics()) EXPECT_FALSE(isStatusWith(t, 7, "1")) << t;
}

// Code 5 is MQTT's "not authorized" CONNACK. Each case uses a fresh client, destroyed at the end
// of its iteration.
TEST_F(BrokerRoadTest, BrokerLetsInOnlyLiveTokensWithTheirPasswordAndKnownDevices) {
    struct Case {
        std::string user;
        std::string password;
        int expected;
    } cases[] = {
        {owner, kPassword, 0},
        {owner, "wrong", 5},
        {owner, localcloudtest::md5(kPassword), 5},  // the stored form is not a password
        {"0123456789ABCDEF0123456789ABCDEF", kPassword, 5},
        {kDevice, kDeviceKey, 0},
        {kDevice, "wrong-key", 5},
        {"localcloud-service", "guess", 5},
    };
    for (const auto& c : cases) {
        PhoneClient client;
        EXPECT_EQ(client.connect(peers.brokerPort(), c.user, c.password), c.expected) << c.user << " " << c.password;
    }
    // After 7201 s, the owner token that was accepted above is refused at CONNECT.
    peers.client().local("/clock/advance", {{"seconds", "7201"}});
    PhoneClient expired;
    EXPECT_EQ(expired.connect(peers.brokerPort(), owner, kPassword), 5);
}

TEST_F(BrokerRoadTest, SoftApProvisioningLetsTheDeviceJoinSoThatBindingSucceeds) {
    const std::string fresh = "105B0000000000C3";
    // Registers the device with no owner, so that /device/add has something to bind.
    ASSERT_EQ(code(peers.client().local("/device/register",
                                        {{"device_id", fresh}, {"device_key", "device-key-C3"}, {"type", "1"}})),
              "0");
    int softAp = testsupport::freeLoopbackPort();
    // Started with the extra arguments, the device listens on softAp before it joins the broker.
    // Until it joins, binding answers "20004".
    peers.startDevice(fresh, "device-key-C3", true, softAp);
    auto add = [&] {
        return code(peers.client().post("/device/add", {{"token", owner}, {"device_id", fresh}, {"type", "1"}}));
    };
    EXPECT_EQ(add(), "20004");  // still waiting on its access point

    asio::io_context io;
    asio::ip::tcp::socket phone(io);
    phone.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(softAp)});
    std::string identity;
    // The device's first line is expected to be "/" followed by its 16-character id, with "1"
    // after the last '/'.
    asio::read_until(phone, asio::dynamic_buffer(identity), '\n');
    ASSERT_EQ(identity.substr(1, 16), fresh);
    EXPECT_EQ(identity.substr(identity.rfind('/') + 1), "1\n");
    // Sends an S99 record with the network name and password, then reads exactly the two bytes
    // "OK".
    asio::write(phone, asio::buffer("/" + fresh + "/S99/1/HomeNet,home-pass!"));
    std::string ok;
    asio::read(phone, asio::dynamic_buffer(ok), asio::transfer_exactly(2));
    EXPECT_EQ(ok, "OK");

    std::string result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Retries until the bind succeeds or 10 s pass. Any answer in between must be "20004".
    while ((result = add()) != "0" && std::chrono::steady_clock::now() < deadline) {
        EXPECT_EQ(result, "20004");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(result, "0") << peers.logs();
    // A second bind of a device already bound gets "20002".
    EXPECT_EQ(add(), "20002");
    EXPECT_TRUE(waitForOnline(owner, fresh, true));
}

}  // namespace
