// The cloud's HTTPS API, spoken to with the test's own signing client. No broker runs here, so
// controls to devices are refused as "broker unavailable".
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/support/LocalCloudPeers.h"

using localcloudtest::md5;
using localcloudtest::Params;
using nlohmann::json;

namespace {

// Device id that most tests register; registerDevice gives every id the same kDeviceKey, and
// makeAccountWithDevice is handed that key as well.
constexpr const char* kDevice = "105B0000000000A1";
constexpr const char* kDeviceKey = "device-key-A1";

std::string code(const json& reply) { return reply.value("result_code", "<none>"); }

class CloudApiTest : public ::testing::Test {
protected:
    // Each test builds its own Peers member and starts the cloud here, before the test body sends
    // anything.
    void SetUp() override { peers.startCloud(); }
    localcloudtest::CloudClient& cloud() { return peers.client(); }

    // Registers through the cloud's local test endpoint, not the signed API. It returns the bare
    // result code, "0" on success, which callers assert before binding. A device registered with
    // online false is the one the add route later answers with "20004".
    std::string registerDevice(const std::string& id, bool online = true) {
        return code(cloud().local(
            "/device/register",
            {{"device_id", id}, {"device_key", kDeviceKey}, {"type", "1"}, {"online", online ? "1" : "0"}}));
    }

    localcloudtest::Peers peers;
};

TEST_F(CloudApiTest, RepliesAreEnvelopesWithTextResultCodes) {
    // An unknown account with a well-formed password hash gets "20007". The later tests use that
    // code as proof that a request got past the signature check and reached its handler.
    auto reply = cloud().post("/user/login", {{"account", "nobody"}, {"password", md5("x")}});
    ASSERT_TRUE(reply.is_object()) << reply.dump();
    ASSERT_TRUE(reply["result_code"].is_string());
    EXPECT_EQ(code(reply), "20007");
    EXPECT_FALSE(reply.value("result_message", "").empty());

    // Unknown operations answer "40400" inside the same envelope. That holds both for a path given
    // to post and, through postRaw, for a bare path outside the "/v2.0" prefix that the raw calls
    // below spell out.
    EXPECT_EQ(code(cloud().post("/no/such/operation", {})), "40400");
    EXPECT_EQ(code(cloud().postRaw("/elsewhere", {})), "40400");
}

TEST_F(CloudApiTest, SignatureIsCheckedForEveryKeySet) {
    // Each case pairs an app key with the secret it is signed under. Only a key signed with its
    // own set's secret passes; another set's secret or an unknown key both give "10001".
    struct Case {
        const char* key;
        const char* secret;
        const char* expected;
    } cases[] = {
        {"300715", "A3C90E47B21F4D58E6071B9C5F2A8D64", "20007"},  // default set, debug
        {"300722", "7D3388AF6880003CCFC66A8E0E92E1D2", "20007"},  // default set, release
        {"300746", "2E9A4C71F05D4B83A6C9E1207D4F8B95", "20007"},  // Brisalt, release
        {"300763", "61F8B2D04C9E4A7385D1E6B93A0C72F4", "20007"},  // Fenlow, release
        {"300715", "7D3388AF6880003CCFC66A8E0E92E1D2", "10001"},  // another set's secret
        {"999999", "A3C90E47B21F4D58E6071B9C5F2A8D64", "10001"},  // unknown key
    };
    for (const auto& c : cases) {
        // The four-argument post signs with the case's key and secret instead of the client's
        // defaults.
        auto reply = cloud().post("/user/login", {{"account", "nobody"}, {"password", md5("x")}}, c.key, c.secret);
        EXPECT_EQ(code(reply), c.expected) << c.key << " " << reply.dump();
    }
}

TEST_F(CloudApiTest, TamperedOrUnsignedRequestsAreRefused) {
    // Built by hand and sent with postRaw, so the test decides exactly which keys are signed and
    // which are changed after signing.
    Params params{{"app_key", "300715"}, {"account", "13900000000"}, {"password", md5("secret")}};
    // The signature covers every parameter present at this point, app_key included. Any key
    // changed, removed or added later no longer matches it.
    params["sign"] = localcloudtest::sign(params, localcloudtest::kAppSecret);
    EXPECT_EQ(code(cloud().postRaw("/v2.0/user/login", params)), "20007");  // correctly signed

    Params tampered = params;
    tampered["account"] = "13900000001";
    EXPECT_EQ(code(cloud().postRaw("/v2.0/user/login", tampered)), "10001");

    // Trailing underscore only because unsigned is a keyword.
    Params unsigned_ = params;
    unsigned_.erase("sign");
    EXPECT_EQ(code(cloud().postRaw("/v2.0/user/login", unsigned_)), "10001");

    // A key added after signing changes the signed text, so the token cannot be slipped in.
    Params extra = params;
    extra["token"] = "ABC";
    EXPECT_EQ(code(cloud().postRaw("/v2.0/user/login", extra)), "10001");
}

// Walks one token through its life on the cloud's adjustable clock: valid, refreshed early,
// expired, refreshed late, and finally past the refresh window.
TEST_F(CloudApiTest, TokenExpiresAndIsRefreshed) {
    ASSERT_EQ(registerDevice(kDevice), "0");
    std::string token = cloud().makeAccountWithDevice("13800000001", "pw-1", kDevice, kDeviceKey);
    ASSERT_EQ(token.size(), 32u);

    // An empty or absent token gives "10002", while a well-formed but unknown one gives "10012",
    // so missing and unknown tokens are told apart.
    EXPECT_EQ(code(cloud().post("/device/list", {{"token", ""}})), "10002");
    EXPECT_EQ(code(cloud().post("/device/list", {})), "10002");
    EXPECT_EQ(code(cloud().post("/device/list", {{"token", "0123456789ABCDEF0123456789ABCDEF"}})), "10012");
    EXPECT_EQ(code(cloud().post("/device/list", {{"token", token}})), "0");

    // The SDK refreshes when less than 600 s are left.
    cloud().local("/clock/advance", {{"seconds", "7000"}});
    // After 7000 s of a 7200 s lifetime, 200 s remain. The refresh issues a different token with a
    // full "7200" in expires_in, while the old one keeps serving.
    auto refreshed = cloud().post("/user/refresh_token", {{"token", token}});
    ASSERT_EQ(code(refreshed), "0") << refreshed.dump();
    std::string fresh = refreshed["result_data"].value("access_token", "");
    EXPECT_EQ(refreshed["result_data"].value("expires_in", ""), "7200");
    EXPECT_NE(fresh, token);
    // The old token serves until it expires, but is refreshed only once.
    EXPECT_EQ(code(cloud().post("/device/list", {{"token", token}})), "0");
    // A second refresh of the same token is refused with "10013", even though that token has not
    // expired.
    EXPECT_EQ(code(cloud().post("/user/refresh_token", {{"token", token}})), "10013");

    // 7000 + 201 = 7201 s after issue is one second past the old token's 7200 s lifetime, hence
    // "10003". The fresh token was issued at 7000 s and still has 6999 s left.
    cloud().local("/clock/advance", {{"seconds", "201"}});
    EXPECT_EQ(code(cloud().post("/device/list", {{"token", token}})), "10003");
    EXPECT_EQ(code(cloud().post("/device/list", {{"token", fresh}})), "0");

    // An expired token is refreshed (the "10003" road of the SDK) ...
    cloud().local("/clock/advance", {{"seconds", "7200"}});
    // A further 7200 s puts the fresh token at 7401 s of its 7200 s life. It is expired but still
    // inside the refresh window, so the refresh below succeeds.
    EXPECT_EQ(code(cloud().post("/device/list", {{"token", fresh}})), "10003");
    auto again = cloud().post("/user/refresh_token", {{"token", fresh}});
    ASSERT_EQ(code(again), "0");
    std::string third = again["result_data"].value("access_token", "");
    EXPECT_EQ(code(cloud().post("/device/list", {{"token", third}})), "0");

    // ... but past the refresh window only a new sign-in helps.
    cloud().local("/clock/advance", {{"seconds", std::to_string(7200 + 31 * 24 * 3600)}});
    // A whole lifetime plus 31 days puts the third token past its refresh window. It is refused
    // with "10013", the same code as a token already refreshed.
    EXPECT_EQ(code(cloud().post("/user/refresh_token", {{"token", third}})), "10013");
}

TEST_F(CloudApiTest, RegistrationAndPasswordResetGoThroughSmsTickets) {
    const std::string mobile = "13700000002";
    // Type "1" asks for a registration ticket and type "2" for a reset ticket. The ticket is tied
    // to the mobile number, and its code is read back through the local /sms_code endpoint.
    auto ticketReply = cloud().post("/common/message_valid", {{"mobile", mobile}, {"type", "1"}, {"area_code", "86"}});
    ASSERT_EQ(code(ticketReply), "0") << ticketReply.dump();
    std::string ticket = ticketReply["result_data"].value("ticket", "");
    // With no SMS gateway, the test endpoint returns the latest code for the number together with
    // its ticket, which must be the one message_valid handed out.
    auto sent = cloud().local("/sms_code", {{"mobile", mobile}});
    ASSERT_EQ(code(sent), "0");
    std::string smsCode = sent["result_data"].value("code", "");
    EXPECT_EQ(smsCode.size(), 6u);
    EXPECT_EQ(sent["result_data"].value("ticket", ""), ticket);

    // A second code within the minute is refused.
    EXPECT_EQ(code(cloud().post("/common/message_valid", {{"mobile", mobile}, {"type", "1"}, {"area_code", "86"}})),
              "20016");

    Params registration{
        {"password", md5("first")}, {"ticket", ticket}, {"valid_code", "000000"}, {"type", "1"}, {"email", mobile}};
    // Guarantees that the first attempt carries a wrong code even if the real one happens to be
    // "000000".
    if (smsCode == "000000") registration["valid_code"] = "111111";
    // A wrong code gives "30072" but leaves the ticket usable, so the next attempt with the right
    // code still registers.
    EXPECT_EQ(code(cloud().post("/user/register_mobile", registration)), "30072");
    registration["valid_code"] = smsCode;
    auto registered = cloud().post("/user/register_mobile", registration);
    ASSERT_EQ(code(registered), "0") << registered.dump();
    EXPECT_FALSE(registered["result_data"].value("user_digit", "").empty());
    // A ticket serves once.
    EXPECT_EQ(code(cloud().post("/user/register_mobile", registration)), "30071");
    EXPECT_FALSE(cloud().login(mobile, "first").empty());

    // Registering the same number again is refused at the code request.
    cloud().local("/clock/advance", {{"seconds", "61"}});
    // Waiting 61 s gets past the one-code-a-minute limit, so this refusal ("20012") is for the
    // number already being registered, not for asking too soon. A reset ticket for a number with
    // no account gives "20014".
    EXPECT_EQ(code(cloud().post("/common/message_valid", {{"mobile", mobile}, {"type", "1"}, {"area_code", "86"}})),
              "20012");
    EXPECT_EQ(
        code(cloud().post("/common/message_valid", {{"mobile", "13700009999"}, {"type", "2"}, {"area_code", "86"}})),
        "20014");

    // Reset: a register ticket does not serve, a reset ticket does; old sessions end.
    std::string oldToken = cloud().login(mobile, "first");
    auto resetTicket = cloud().post("/common/message_valid", {{"mobile", mobile}, {"type", "2"}, {"area_code", "86"}});
    ASSERT_EQ(code(resetTicket), "0");
    std::string resetCode = cloud().local("/sms_code", {{"mobile", mobile}})["result_data"].value("code", "");
    auto reset = cloud().post("/user/forgotpwd_mobile", {{"password", md5("second")},
                                                         {"ticket", resetTicket["result_data"].value("ticket", "")},
                                                         {"valid_code", resetCode}});
    ASSERT_EQ(code(reset), "0") << reset.dump();
    // After the reset the old password answers like an unknown account, "20007".
    EXPECT_EQ(code(cloud().post("/user/login", {{"account", mobile}, {"password", md5("first")}})), "20007");
    EXPECT_FALSE(cloud().login(mobile, "second").empty());
    EXPECT_EQ(code(cloud().post("/device/list", {{"token", oldToken}})), "10013");
}

TEST_F(CloudApiTest, TicketDiesAfterTooManyWrongCodes) {
    const std::string mobile = "13700000003";
    auto reply = cloud().post("/common/message_valid", {{"mobile", mobile}, {"type", "1"}, {"area_code", "86"}});
    std::string ticket = reply["result_data"].value("ticket", "");
    std::string right = cloud().local("/sms_code", {{"mobile", mobile}})["result_data"].value("code", "");
    // Picks a wrong code guaranteed to differ from the right one.
    std::string wrong = right == "123456" ? "654321" : "123456";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(code(cloud().post("/user/register_mobile",
                                    {{"password", md5("p")}, {"ticket", ticket}, {"valid_code", wrong}})),
                  "30072");
    }
    // After five wrong codes even the right code finds the ticket dead, "30071", the same code as
    // a ticket already used.
    EXPECT_EQ(code(cloud().post("/user/register_mobile",
                                {{"password", md5("p")}, {"ticket", ticket}, {"valid_code", right}})),
              "30071");
}

// With no SMS gateway the code goes to the cloud's log, one line per code: what a client sends
// cannot start a line of its own there.
TEST_F(CloudApiTest, AnAreaCodeCannotWriteALineOfItsOwnIntoTheLog) {
    const std::string mobile = "13700000004";
    // The area code carries a newline followed by a forged log line that names another number.
    const std::string forged = "86 13700000004: 000000\nlocalcloud: SMS code for +86 13900000000";
    auto reply = cloud().post("/common/message_valid", {{"mobile", mobile}, {"type", "1"}, {"area_code", forged}});
    ASSERT_EQ(code(reply), "0") << reply.dump();
    std::string right = cloud().local("/sms_code", {{"mobile", mobile}})["result_data"].value("code", "");
    std::string log = peers.logs();
    // Counting with a leading newline finds only occurrences at the start of a line, so exactly
    // one line may begin this way.
    EXPECT_EQ(testsupport::occurrences(log, "\nlocalcloud: SMS code for "), 1u) << log;
    // The expected line is "+", the area code, a space, the mobile, ": " and the code. With the
    // forged area code this yields one line in which the newline appears escaped as \x0a and the
    // real number and code come last.
    EXPECT_NE(log.find("localcloud: SMS code for +86 13700000004: 000000\\x0alocalcloud: SMS code for +86 "
                       "13900000000 13700000004: " +
                       right + "\n"),
              std::string::npos)
        << log;
}

TEST_F(CloudApiTest, DevicesAreAddedListedRenamedAndDeleted) {
    const std::string other = "105B0000000000B2";
    const std::string offline = "105B0000000000C3";
    ASSERT_EQ(registerDevice(kDevice), "0");
    ASSERT_EQ(registerDevice(other), "0");
    ASSERT_EQ(registerDevice(offline, false), "0");
    std::string token = cloud().makeAccountWithDevice("13800000004", "pw", kDevice, kDeviceKey);
    std::string stranger = cloud().makeAccountWithDevice("13800000005", "pw", "105B0000000000D4", kDeviceKey);

    // add always sends type "1". The bare post below leaves type out, and that missing parameter
    // gives "40001".
    auto add = [&](const std::string& id, const std::string& who) {
        return code(cloud().post("/device/add", {{"token", who}, {"device_id", id}, {"type", "1"}}));
    };
    EXPECT_EQ(add(other, token), "0");
    EXPECT_EQ(add(other, token), "20002");  // already bound: the add screen stops on this
    EXPECT_EQ(add(other, stranger), "20002");
    EXPECT_EQ(add(offline, token), "20004");  // not joined yet: the add screen keeps trying
    // An id never registered gives "20001", the same code that modify and delete give to an
    // account that does not own the device.
    EXPECT_EQ(add("105B00000000FFFF", token), "20001");
    EXPECT_EQ(code(cloud().post("/device/add", {{"token", token}, {"device_id", other}})), "40001");

    auto list = cloud().post("/device/list", {{"token", token}});
    ASSERT_EQ(code(list), "0");
    ASSERT_TRUE(list["result_data"].is_array());
    // The account's devices come in the first group. Index 1 is expected to be other, bound after
    // the kDevice that makeAccountWithDevice bound.
    auto devices = list["result_data"][0]["devices"];
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[1].value("id", ""), other);
    EXPECT_EQ(devices[1].value("type", ""), "1");

    EXPECT_EQ(code(cloud().post("/device/modify", {{"token", token}, {"device_id", other}, {"title", "Bedroom"}})),
              "0");
    EXPECT_EQ(code(cloud().post("/device/modify", {{"token", stranger}, {"device_id", other}, {"title", "Mine"}})),
              "20001");
    list = cloud().post("/device/list", {{"token", token}});
    EXPECT_EQ(list["result_data"][0]["devices"][1].value("title", ""), "Bedroom");

    EXPECT_EQ(code(cloud().post("/device/delete", {{"token", stranger}, {"device_id", other}})), "20001");
    EXPECT_EQ(code(cloud().post("/device/delete", {{"token", token}, {"device_id", other}})), "0");
    list = cloud().post("/device/list", {{"token", token}});
    // Deleting unbinds the device, leaving only kDevice in the list.
    EXPECT_EQ(list["result_data"][0]["devices"].size(), 1u);
    // Unbound, it can be added again, also by someone else.
    EXPECT_EQ(add(other, stranger), "0");
}

TEST_F(CloudApiTest, ControlDataIsCheckedBeforeAnythingIsForwarded) {
    ASSERT_EQ(registerDevice(kDevice), "0");
    std::string token = cloud().makeAccountWithDevice("13800000006", "pw", kDevice, kDeviceKey);
    // Sends a control for kDevice with the given sensor id and control_data. Every shape refused
    // below gives "40002" before anything reaches a broker.
    auto control = [&](const std::string& sensor, const std::string& data) {
        return code(cloud().post("/sensor/control", {{"token", token},
                                                     {"device_id", kDevice},
                                                     {"sensor_id", sensor},
                                                     {"sensor_type", "1"},
                                                     {"control_data", data}}));
    };
    EXPECT_EQ(control("01", R"({"value":"1"/x"})"), "40002");  // unescaped quote: not JSON
    EXPECT_EQ(control("01", R"({"value":"1/S00/1/0"})"), "40002");
    // A one-character sensor id is refused, while "01" is accepted.
    EXPECT_EQ(control("1", R"({"value":"1"})"), "40002");
    EXPECT_EQ(control("01", R"({"other":"1"})"), "40002");
    // Well-formed, but this cloud runs without a broker.
    EXPECT_EQ(control("01", R"({"value":"1"})"), "50001");
    // A device the account has not bound gives "20001" even with well-formed control data.
    EXPECT_EQ(code(cloud().post("/sensor/control", {{"token", token},
                                                    {"device_id", "105B0000000000E5"},
                                                    {"sensor_id", "01"},
                                                    {"sensor_type", "1"},
                                                    {"control_data", R"({"value":"1"})"}})),
              "20001");
}

TEST_F(CloudApiTest, WeatherAndRemoteLogAnswerWithOrWithoutToken) {
    auto weather = cloud().post("/weather/air", {{"location", "22.543096,114.057865"}});
    ASSERT_EQ(code(weather), "0");
    for (const char* key : {"weather", "city_name", "city_code", "temperature_current"}) {
        EXPECT_TRUE(weather["result_data"].contains(key)) << key;
    }
    // Weather answers without a token, but a token that is present and unknown is still checked
    // and refused with "10012".
    EXPECT_EQ(code(cloud().post("/weather/air", {{"token", "0123456789ABCDEF0123456789ABCDEF"}})), "10012");
    EXPECT_EQ(code(cloud().post("/appnode/save", {{"log", "MQTT did connect"}})), "0");
    // /appnode/save without its log parameter gives "40001".
    EXPECT_EQ(code(cloud().post("/appnode/save", {})), "40001");
}

TEST_F(CloudApiTest, StateFolderKeepsItsPrivateKeysPrivate) {
    for (const char* file : {"/state/ca.key", "/state/server.key"}) {
        struct stat info {};
        ASSERT_EQ(::stat((peers.stateDir() + file).c_str(), &info), 0) << file;
        // The key files must be owner read-write only, with no other permission bit set.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
    struct stat folder {};
    ASSERT_EQ(::stat((peers.stateDir() + "/state").c_str(), &folder), 0);
    // Only the group and other bits of the folder are checked: none may be set, whatever the
    // owner's bits are.
    EXPECT_EQ(folder.st_mode & 0077, 0u);
}

TEST(CloudTestEndpoints, AreOffUnlessAskedFor) {
    localcloudtest::Peers peers;
    // Started with an empty argument list instead of SetUp's startCloud(), the cloud treats its
    // /sms_code test endpoint as an unknown operation.
    peers.startCloud({});
    EXPECT_EQ(code(peers.client().local("/sms_code", {{"mobile", "1"}})), "40400");
}

}  // namespace
