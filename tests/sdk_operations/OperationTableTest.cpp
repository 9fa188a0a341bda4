// Every operation as a row: its path, the parameters it sends, its token mode with and without a
// held token, and what a missing argument does.
#include <set>

#include <cairo.h>

#include "platform/Clock.h"
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLOperation.h"
#include "sdk/Model/VLDevice.h"
#include "sdk/Model/VLSensor.h"
#include "sdk/Model/VLUser.h"
#include "sdk/Tool/NSString+VLCategory.h"
#include "tests/support/SdkServerTest.h"

namespace {

using Params = std::map<std::string, std::string>;
using Done = std::function<void()>;
using Call = std::function<void(Done done, VLErrorBlock failure)>;

// The token held during the tests. Every row whose mode is not None must send exactly this value.
const char* kHeld = "0123456789abcdef0123456789abcdef";
// These keys are removed from each recorded form before it is compared with a row's own
// parameters, so a row lists only what its operation adds.
const std::set<std::string> kCommon = {"app_key",  "company_id", "location",       "format",  "timestamp",  "imei",
                                       "language", "client",     "client_version", "network", "request_id", "sign"};

// Passwords are expected in the form as the MD5 of the plain text given to the API; for example,
// "Secret1" is sent as md5("Secret1").
std::string md5(const std::string& text) { return VLCategory::MD5(text); }

// Paints a solid colour over an ARGB32 surface and destroys the drawing context. The surface is
// then handed to platform::Image at scale 1.0, giving an upload with a non-zero size.
VLImage testImage(int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.2, 0.6, 0.9);
    cairo_paint(cr);
    cairo_destroy(cr);
    return std::make_shared<platform::Image>(surface, 1.0);
}

// One operation: its label for failure messages, the path it must hit, its token mode, its own
// parameters and the call that runs it.
struct Row {
    const char* name;
    const char* path;
    // None means the request must carry no token; any other mode means it must carry kHeld when a
    // token is held.
    VLTokenMode mode;
    Params sent;  // besides the common parameters and the token
    Call call;
    // When true, the request must carry at least one file part; when false, it must carry none.
    bool multipart = false;
};

// Builds a fresh table on each call. answerEverything uses it to register replies, and the tests
// use it to drive the operations.
std::vector<Row> rows() {
    // v adapts a Done to a success block with no arguments, and json adapts it to one that takes a
    // JSON value.
    auto v = [](Done d) { return [d] { d(); }; };
    auto json = [](Done d) { return [d](const nlohmann::json&) { d(); }; };
    return {
        {"sign-in",
         "/user/login",
         VLTokenMode::None,
         {{"account", "13800138000"}, {"password", md5("Secret1")}, {"area_code", "86"}},
         [=](Done d, VLErrorBlock f) {
             VLAPI::userLoginWithAccount(std::string("13800138000"), std::string("Secret1"), std::string("86"), v(d),
                                         f);
         }},
        {"sign-in with an empty password",
         "/user/login",
         VLTokenMode::None,
         {{"account", "a"}, {"password", md5("")}},
         [=](Done d, VLErrorBlock f) {
             // The empty password is still hashed, and the absent area code leaves no area_code
             // key.
             VLAPI::userLoginWithAccount(std::string("a"), std::string(""), std::nullopt, v(d), f);
         }},
        {"fast sign-in",
         "/user/login_fast",
         VLTokenMode::None,
         {{"user_mobile", "138"}, {"valid_code", "1234"}, {"ticket", "T"}},
         [=](Done d, VLErrorBlock f) {
             VLAPI::userLoginFastWithMobile(std::string("138"), std::string("1234"), std::nullopt, std::string("T"),
                                            v(d), f);
         }},
        {"e-mail registration type 0",
         "/user/register_email",
         VLTokenMode::None,
         {{"email", "a@b.cn"}, {"password", md5("pw")}},
         [=](Done d, VLErrorBlock f) {
             // With type 0 and the optional values absent, only email and password are expected in
             // the form.
             VLAPI::userRegisterEmail(std::string("a@b.cn"), std::string("pw"), 0, std::nullopt, std::nullopt,
                                      std::nullopt, json(d), f);
         }},
        {"e-mail registration type 3",
         "/user/register_email",
         VLTokenMode::None,
         {{"email", "a@b.cn"},
          {"password", md5("pw")},
          {"type", "3"},
          {"qq_openid", "q"},
          {"user_name", "n"},
          {"user_nickname", "nn"}},
         [=](Done d, VLErrorBlock f) {
             VLAPI::userRegisterEmail(std::string("a@b.cn"), std::string("pw"), 3, std::string("q"), std::string("n"),
                                      std::string("nn"), json(d), f);
         }},
        {"mobile registration",
         "/user/register_mobile",
         VLTokenMode::None,
         {{"password", md5("pw")}, {"ticket", "T"}, {"valid_code", "9"}, {"type", "-2"}},
         [=](Done d, VLErrorBlock f) {
             // A negative type is sent as "-2", and the absent e-mail address adds no key.
             VLAPI::userRegisterMobileWithEmail(std::nullopt, std::string("pw"), -2, std::string("T"), std::string("9"),
                                                json(d), f);
         }},
        {"password change",
         "/user/modify_pwd",
         VLTokenMode::Placeholder,
         {{"password", md5("new")}, {"old_password", md5("old")}},
         [=](Done d, VLErrorBlock f) { VLAPI::userModifyPassword(std::string("new"), std::string("old"), v(d), f); }},
        {"profile base",
         "/user/modify_base",
         VLTokenMode::Placeholder,
         {{"user_sex", "1"}},
         [=](Done d, VLErrorBlock f) {
             // Only the one value given is sent; the three absent ones leave no keys.
             VLAPI::userModifyBaseWithUserAddress(std::nullopt, std::nullopt, std::nullopt, std::string("1"), v(d), f);
         }},
        {"user info",
         "/user/info",
         VLTokenMode::Placeholder,
         {},
         [=](Done d, VLErrorBlock f) { VLAPI::userInfoSuccess([d](const std::shared_ptr<VLUser>&) { d(); }, f); }},
        {"profile completion",
         "/user/perfect/userinfo",
         VLTokenMode::Live,
         {{"user_name", "n"},
          {"user_phone", "p"},
          {"user_qq", "q"},
          {"user_email", "e"},
          {"user_address", "a"},
          {"buy_data", R"([{"purchase_time":"2017-01-02","model":"A1"},{"purchase_time":"2018","model":"B\"x"}])"}},
         [=](Done d, VLErrorBlock f) {
             // Each item's "models" is expected under "model" in buy_data, with purchase_time
             // first. The quote in "B\"x" must arrive escaped.
             nlohmann::json list = {{{"purchase_time", "2017-01-02"}, {"models", "A1"}},
                                    {{"purchase_time", "2018"}, {"models", "B\"x"}}};
             VLAPI::userUpdateUserinfoWithName(std::string("n"), std::string("p"), std::string("q"), std::string("e"),
                                               std::string("a"), list, v(d), f);
         }},
        {"purchase models",
         "/user/buy/model_list",
         VLTokenMode::Live,
         {},
         [=](Done d, VLErrorBlock f) { VLAPI::userBuyModelListSuccess(json(d), f); }},
        {"bind mobile",
         "/user/bind_mobile",
         VLTokenMode::Placeholder,
         {{"ticket", "T"}, {"valid_code", "1"}},
         [=](Done d, VLErrorBlock f) { VLAPI::userBindMobileWithTicket(std::string("T"), std::string("1"), v(d), f); }},
        {"bind e-mail",
         "/user/bind_email",
         VLTokenMode::Placeholder,
         {{"email", "e"}},
         [=](Done d, VLErrorBlock f) { VLAPI::userBindEmail(std::string("e"), v(d), f); }},
        {"bind QQ",
         "/user/bind_qq",
         VLTokenMode::Placeholder,
         {{"qq_openid", "o"}},
         [=](Done d, VLErrorBlock f) { VLAPI::userBindQQOpenID(std::string("o"), v(d), f); }},
        {"unbind QQ",
         "/user/unbind_qq",
         VLTokenMode::Placeholder,
         {},
         [=](Done d, VLErrorBlock f) { VLAPI::userUnbindQQSuccess(v(d), f); }},
        {"forgot password by e-mail",
         "/user/forgotpwd_email",
         VLTokenMode::None,
         {{"email", "e"}},
         [=](Done d, VLErrorBlock f) { VLAPI::userForgotPasswordEmail(std::string("e"), v(d), f); }},
        {"forgot password by mobile",
         "/user/forgotpwd_mobile",
         VLTokenMode::None,
         {{"password", md5("x")}, {"ticket", "T"}, {"valid_code", "2"}},
         [=](Done d, VLErrorBlock f) {
             VLAPI::userForgotPasswordMobilWithPassword(std::string("x"), std::string("T"), std::string("2"), v(d), f);
         }},
        {"SMS code type 0",
         "/common/message_valid",
         VLTokenMode::None,
         {{"mobile", "138"}, {"area_code", "86"}, {"type", "0"}},
         [=](Done d, VLErrorBlock f) {
             VLAPI::commonMessageValidWithMobile(std::string("138"), 0, std::string("86"), json(d), f);
         }},
        {"SMS code 64-bit type",
         "/common/message_valid",
         VLTokenMode::None,
         {{"mobile", "138"}, {"area_code", "1"}, {"type", "8589934592"}},
         [=](Done d, VLErrorBlock f) {
             // A type needing more than 32 bits must arrive in full, so this operation sends its
             // type in the Long format.
             VLAPI::commonMessageValidWithMobile(std::string("138"), 8589934592LL, std::string("1"), json(d), f);
         }},
        {"avatar",
         "/user/avatar",
         VLTokenMode::Placeholder,
         {{"user_nickname", "nick"}},
         [=](Done d, VLErrorBlock f) { VLAPI::userAvatar(testImage(40, 20), std::string("nick"), v(d), f); },
         true},
        {"device list",
         "/device/list",
         VLTokenMode::Placeholder,
         {},
         [=](Done d, VLErrorBlock f) {
             VLAPI::deviceLiseSuccess([d](const std::vector<std::shared_ptr<VLDevice>>&) { d(); }, f);
         }},
        {"device add, bare",
         "/device/add",
         VLTokenMode::Placeholder,
         {{"device_id", "D1"}, {"type", "7"}},
         [=](Done d, VLErrorBlock f) {
             // Only device_id and type are expected, since the absent optional values add no keys.
             VLAPI::deviceAddWithDeviceID(std::string("D1"), std::nullopt, std::string("7"), std::nullopt, std::nullopt,
                                          std::nullopt, v(d), f);
         }},
        {"device add, full",
         "/device/add",
         VLTokenMode::Placeholder,
         {{"device_id", "D1"},
          {"type", "7"},
          {"title", "t"},
          {"model", "m"},
          {"product_id", "p"},
          {"hardvare_version", "h"}},
         [=](Done d, VLErrorBlock f) {
             VLAPI::deviceAddWithDeviceID(std::string("D1"), std::string("t"), std::string("7"), std::string("m"),
                                          std::string("p"), std::string("h"), v(d), f);
         }},
        {"device modify with an empty title",
         "/device/modify",
         VLTokenMode::Placeholder,
         {{"device_id", "D1"}, {"title", ""}, {"tags", "x"}},
         [=](Done d, VLErrorBlock f) {
             // An empty title is a given value and is sent with an empty value, while the absent
             // third value adds no key.
             VLAPI::deviceModifyWithDeviceID(std::string("D1"), std::string(""), std::nullopt, std::string("x"), v(d),
                                             f);
         }},
        {"device delete",
         "/device/delete",
         VLTokenMode::Placeholder,
         {{"device_id", "D1"}},
         [=](Done d, VLErrorBlock f) { VLAPI::deviceDeleteWithDeviceID(std::string("D1"), v(d), f); }},
        {"device image",
         "/device/image",
         VLTokenMode::Placeholder,
         {{"device_id", "D1"}},
         [=](Done d, VLErrorBlock f) { VLAPI::deviceImage(testImage(10, 10), std::string("D1"), json(d), f); },
         true},
        {"device status by device_id",
         "/device/status",
         VLTokenMode::Placeholder,
         {{"device_id", "D9"}},
         [=](Done d, VLErrorBlock f) {
             // With an empty ID, the request is expected to carry device_id "D9" and nothing more.
             auto device = std::make_shared<VLDevice>();
             device->ID = "";
             device->device_id = "D9";
             VLAPI::deviceStatusWithDevice(
                 device, [d](const std::shared_ptr<VLDevice>&) { d(); }, f);
         }},
        {"device share",
         "/device/share",
         VLTokenMode::Placeholder,
         {{"device_id", "D1"}, {"mobile", "138"}},
         [=](Done d, VLErrorBlock f) {
             VLAPI::deviceShareWithDeviceID(std::string("D1"), std::string("138"), std::nullopt, v(d), f);
         }},
        {"share list",
         "/device/share_list",
         VLTokenMode::Placeholder,
         {{"device_id", "D1"}},
         [=](Done d, VLErrorBlock f) { VLAPI::deviceShareListWithDeviceID(std::string("D1"), json(d), f); }},
        {"share delete",
         "/device/share_delete",
         VLTokenMode::Placeholder,
         {{"device_id", "D1"}, {"target_user_id", "U"}},
         [=](Done d, VLErrorBlock f) {
             VLAPI::deviceShareDeleteWithDeviceID(std::string("D1"), std::string("U"), json(d), f);
         }},
        {"barcode",
         "/device/barcode_info",
         VLTokenMode::Placeholder,
         {{"bar_code", "B"}},
         [=](Done d, VLErrorBlock f) {
             VLAPI::deviceInfoWithBarcode(
                 std::string("B"), [d](const nlohmann::json&, const nlohmann::json&) { d(); }, f);
         }},
        {"share all",
         "/device/share_all",
         VLTokenMode::Placeholder,
         {},
         [=](Done d, VLErrorBlock f) { VLAPI::deviceShareAllListSuccess(json(d), f); }},
        {"sensor list",
         "/sensor/list",
         VLTokenMode::Placeholder,
         {{"device_id", "D1"}},
         [=](Done d, VLErrorBlock f) {
             VLAPI::sensorListWithDeviceID(
                 std::string("D1"), std::nullopt, [d](const std::vector<std::shared_ptr<VLSensor>>&) { d(); }, f);
         }},
        {"short control",
         "/sensor/control",
         VLTokenMode::Placeholder,
         {{"device_id", "D1"}, {"sensor_id", "02"}, {"sensor_type", "1"}, {"control_data", R"({"value":"3"})"}},
         [=](Done d, VLErrorBlock f) {
             // The value "3" is expected wrapped as {"value":"3"}, with sensor_type "1" added even
             // though the call passes no type.
             VLAPI::sensorControlWithDeviceID(std::string("D1"), std::string("02"), std::string("3"), v(d), f);
         }},
        {"short control with a quote",
         "/sensor/control",
         VLTokenMode::Placeholder,
         {{"device_id", "D1"},
          {"sensor_id", "02"},
          {"sensor_type", "1"},
          {"control_data", R"({"value":"3\",\"x\":\"1"})"}},
         [=](Done d, VLErrorBlock f) {
             // The quote is escaped inside control_data, so the value cannot add an "x" key to the
             // JSON.
             VLAPI::sensorControlWithDeviceID(std::string("D1"), std::string("02"), std::string("3\",\"x\":\"1"), v(d),
                                              f);
         }},
        {"sensor add",
         "/sensor/add",
         VLTokenMode::Placeholder,
         {{"device_id", "D1"}, {"sensor_id", "S"}, {"sensor_type", "2"}, {"sensor_name", "n"}, {"su_price", "1.5"}},
         [=](Done d, VLErrorBlock f) {
             // With a null image the request stays non-multipart. Only the given values are sent,
             // su_price among them as the text "1.5".
             VLAPI::sensorAddWithDeviceID(std::string("D1"), std::string("S"), std::string("2"), std::string("n"),
                                          nullptr, std::nullopt, std::string("1.5"), std::nullopt, v(d), f);
         }},
        {"sensor update with icon",
         "/sensor/update",
         VLTokenMode::Placeholder,
         {{"device_id", "D1"},
          {"sensor_id", "S"},
          {"sensor_type", "2"},
          {"sensor_name", "n"},
          {"s_position", "p"},
          {"su_measure", "kg"}},
         [=](Done d, VLErrorBlock f) {
             // Passing an image makes this update multipart.
             VLAPI::sensorUpdateWithDeviceID(std::string("D1"), std::string("S"), std::string("2"), std::string("n"),
                                             testImage(5, 5), std::string("p"), std::nullopt, std::string("kg"), v(d),
                                             f);
         },
         true},
        {"sensor delete",
         "/sensor/delete",
         VLTokenMode::Placeholder,
         {{"device_id", "D1"}, {"sensor_id", "S"}},
         [=](Done d, VLErrorBlock f) {
             VLAPI::sensorDeleteWithDeviceID(std::string("D1"), std::string("S"), v(d), f);
         }},
        {"sensor data",
         "/sensor/data",
         VLTokenMode::Placeholder,
         {{"device_id", "D1"}, {"sensor_id", "S"}, {"sensor_type", "2"}},
         [=](Done d, VLErrorBlock f) {
             VLAPI::sensorDataWithDeviceID(std::string("D1"), std::string("S"), std::string("2"), json(d), f);
         }},
        {"provider check",
         "/thirdparty/check",
         VLTokenMode::None,
         {{"third_party_type", "2"}, {"third_party_openid", "O"}},
         [=](Done d, VLErrorBlock f) {
             // The success block takes a bool, which this row ignores.
             VLAPI::thirdpartyCheckWithThirdpartyType(
                 2, std::string("O"), [d](bool) { d(); }, f);
         }},
        {"provider registration",
         "/thirdparty/register",
         VLTokenMode::None,
         {{"third_party_type", "2"},
          {"third_party_openid", "O"},
          {"user_mobile", "138"},
          {"valid_code", "1"},
          {"ticket", "T"},
          {"user_avatar", "http://a/b.png"}},
         [=](Done d, VLErrorBlock f) {
             // The two absent values add no keys, while the avatar address is sent as given.
             VLAPI::thirdpartyRegisterWithThirdpartyType(2, std::string("O"), std::string("138"), std::string("1"),
                                                         std::string("T"), std::nullopt, std::string("http://a/b.png"),
                                                         std::nullopt, v(d), f);
         }},
        {"provider bind",
         "/thirdparty/bind/exist",
         VLTokenMode::None,
         {{"third_party_type", "2"}, {"third_party_openid", "O"}, {"account", "a"}, {"password", md5("pw")}},
         [=](Done d, VLErrorBlock f) {
             VLAPI::thirdpartyBindWithThirdpartyType(2, std::string("O"), std::string("a"), std::string("pw"), v(d), f);
         }},
        {"provider list",
         "/thirdparty/bind/list",
         VLTokenMode::Placeholder,
         {},
         [=](Done d, VLErrorBlock f) { VLAPI::thirdpartyGetBindListSuccess(json(d), f); }},
        {"provider delete type 0",
         "/thirdparty/bind/del",
         VLTokenMode::Placeholder,
         {{"third_party_type", "0"}},
         [=](Done d, VLErrorBlock f) { VLAPI::thirdpartyDeleteWithThirdpartyType(0, v(d), f); }},
        {"pass-through without token",
         "/weather/air",
         VLTokenMode::None,
         {{"city", "x"}},
         [=](Done d, VLErrorBlock f) {
             // The path and parameters are passed straight through, and with mode None the request
             // carries no token.
             VLAPI::postWithURL(
                 "/weather/air", VLParameters{{"city", "x"}}, [d](const std::shared_ptr<VLResult>&) { d(); }, f);
         }},
        {"pass-through with token",
         "/weather/air",
         VLTokenMode::Placeholder,
         {},
         [=](Done d, VLErrorBlock f) {
             // A "token" key with an empty value in the parameters asks for the held token. The
             // row therefore expects token to be kHeld and no other parameter of its own.
             VLAPI::postWithURL(
                 "/weather/air", VLParameters{{"token", ""}}, [d](const std::shared_ptr<VLResult>&) { d(); }, f);
         }},
    };
}

class OperationTableTest : public testsupport::SdkServerTest {
protected:
    // Both global handlers add to one counter, so a test can show that neither was told of an
    // outcome.
    void SetUp() override {
        SdkServerTest::SetUp();
        manager->setFailureHanlder([this](const platform::Error&) { ++globalCalls; });
        manager->setSuccessHanlder([this](const std::shared_ptr<VLResult>&) { ++globalCalls; });
    }

    // The configuration outlives the test: its handlers must not keep pointing at it.
    void TearDown() override {
        if (manager) {
            manager->setFailureHanlder(nullptr);
            manager->setSuccessHanlder(nullptr);
        }
        SdkServerTest::TearDown();
    }

    // One body serves every path. Its result_data holds a single set of fields, so one reply can
    // answer each row.
    void answerEverything() {
        nlohmann::json body = {{"result_code", "0"},
                               {"result_data",
                                {{"access_token", "fedcba9876543210fedcba9876543210"},
                                 {"expires_in", "7200"},
                                 {"user_digit", "5"},
                                 {"ticket", "T"},
                                 {"value", "v"},
                                 {"mac", "m"}}}};
        // Paths shared by several rows are simply registered again with the same body.
        for (const auto& row : rows()) server->onJSON(api(row.path), body);
    }

    void holdToken() {
        manager->setToken(std::string(kHeld));
        manager->setExpiresTime(platform::Clock::wallNow() + std::chrono::hours(2));
    }

    int globalCalls = 0;
};

TEST_F(OperationTableTest, EachOperationSendsItsPathParametersAndHeldToken) {
    answerEverything();
    for (const auto& row : rows()) {
        // The token is set again before each row, so every row starts from kHeld whatever earlier
        // rows' replies did.
        holdToken();
        server->clearRequests();
        bool done = false;
        std::optional<platform::Error> error;
        row.call([&] { done = true; }, [&](const platform::Error& e) { error = e; });
        // No block may run before the reply, which shows a well-formed operation never completes
        // synchronously.
        EXPECT_FALSE(done || error) << row.name << ": nothing reported before the reply";
        ASSERT_TRUE(testsupport::pumpUntil([&] { return done || error; })) << row.name;
        // On failure, the message carries the error's domain to show which way the operation
        // failed.
        EXPECT_TRUE(done) << row.name << (error ? ": " + error->domain : "");
        auto sent = server->requests(api(row.path));
        ASSERT_EQ(sent.size(), 1u) << row.name;
        const auto& got = sent[0];
        EXPECT_EQ(got.signatureValid, true) << row.name;
        // Every mode except None must send the token, and it must be the held one.
        bool withToken = row.mode != VLTokenMode::None;
        EXPECT_EQ(got.form.count("token"), withToken ? 1u : 0u) << row.name;
        if (withToken) {
            EXPECT_EQ(got.form.at("token"), kHeld) << row.name;
        }
        // Removing the common keys and the token leaves only the operation's own parameters, which
        // must match the row exactly, with no extra or missing key.
        Params own;
        for (const auto& [k, v] : got.form) {
            if (!kCommon.count(k) && k != "token") own[k] = v;
        }
        EXPECT_EQ(own, row.sent) << row.name;
        EXPECT_EQ(!got.files.empty(), row.multipart) << row.name;
    }
}

// Rows with mode None are skipped. Live rows fail with 40001 and leave the global handlers
// untouched, while Placeholder rows fail with 10002 and "need token". In every case the failure
// comes before the call returns, and nothing is sent.
TEST_F(OperationTableTest, WithoutAHeldTokenEachModeDoesItsOwnThing) {
    answerEverything();
    for (const auto& row : rows()) {
        if (row.mode == VLTokenMode::None) continue;
        manager->setToken(std::nullopt);
        manager->setExpiresTime(std::nullopt);
        server->clearRequests();
        // The counter is reset per row, so the Live check counts only this row's calls.
        globalCalls = 0;
        bool done = false;
        std::optional<platform::Error> error;
        row.call([&] { done = true; }, [&](const platform::Error& e) { error = e; });
        ASSERT_TRUE(error) << row.name << ": fails before the call returns";
        EXPECT_FALSE(done) << row.name;
        if (row.mode == VLTokenMode::Live) {
            EXPECT_EQ(error->code, 40001) << row.name;
            EXPECT_EQ(globalCalls, 0) << row.name;
        } else {
            EXPECT_EQ(error->code, 10002) << row.name;
            EXPECT_EQ(error->domain, "need token") << row.name;
        }
        // A short wait lets any late request arrive before the count is checked.
        platform::RunLoop::runFor(0.02);
        EXPECT_EQ(server->requestCount(), 0u) << row.name;
    }
    // The only operation mode that goes out without a token when none is held.
    std::optional<bool> outcome;
    // PlaceholderWhenHeld sends without a token key when none is held, then with kHeld once one
    // is.
    VLRun(
        {"/weather/air", VLTokenMode::PlaceholderWhenHeld, {VLRequired("city", std::string("x"))}},
        [&](const std::shared_ptr<VLResult>&) { outcome = true; }, [&](const platform::Error&) { outcome = false; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(server->requests(api("/weather/air")).at(0).form.count("token"));
    holdToken();
    outcome.reset();
    VLRun(
        {"/weather/air", VLTokenMode::PlaceholderWhenHeld, {}},
        [&](const std::shared_ptr<VLResult>&) { outcome = true; }, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.has_value(); }));
    // The requests were not cleared between the two runs, so the second run's request is at index
    // 1.
    EXPECT_EQ(server->requests(api("/weather/air")).at(1).form.at("token"), kHeld);
}

// Each case runs twice. With a failure block, there must be exactly one error: 40001, that domain
// and no userInfo. Without one, the call must report nothing. Afterwards no request may have been
// sent and neither global handler may have been called.
TEST_F(OperationTableTest, MissingArgumentsFailAtOnceWithNothingSent) {
    holdToken();
    // none has type std::nullopt_t, so it converts to whichever optional each parameter takes.
    auto none = std::nullopt;
    std::string s = "x";
    // With both identifiers empty, the status call has no device to name, unlike the table row
    // where device_id is "D9".
    auto emptyDevice = std::make_shared<VLDevice>();
    emptyDevice->ID = "";
    emptyDevice->device_id = "";
    const std::vector<std::pair<const char*, std::function<void(VLErrorBlock)>>> cases = {
        {"sign-in without password", [&](VLErrorBlock f) { VLAPI::userLoginWithAccount(s, none, s, nullptr, f); }},
        {"sign-in without account", [&](VLErrorBlock f) { VLAPI::userLoginWithAccount(none, s, s, nullptr, f); }},
        {"fast sign-in without ticket",
         [&](VLErrorBlock f) { VLAPI::userLoginFastWithMobile(s, s, s, none, nullptr, f); }},
        {"e-mail registration without e-mail",
         [&](VLErrorBlock f) { VLAPI::userRegisterEmail(none, s, 0, s, s, s, nullptr, f); }},
        {"mobile registration without code",
         [&](VLErrorBlock f) { VLAPI::userRegisterMobileWithEmail(s, s, 1, s, none, nullptr, f); }},
        {"password change without old", [&](VLErrorBlock f) { VLAPI::userModifyPassword(s, none, nullptr, f); }},
        {"profile completion without list",
         [&](VLErrorBlock f) { VLAPI::userUpdateUserinfoWithName(s, s, s, s, s, std::nullopt, nullptr, f); }},
        {"profile completion without name",
         [&](VLErrorBlock f) {
             // The empty list is a given value, so this case fails only because the name is
             // absent.
             VLAPI::userUpdateUserinfoWithName(none, s, s, s, s, nlohmann::json::array(), nullptr, f);
         }},
        {"bind mobile without ticket", [&](VLErrorBlock f) { VLAPI::userBindMobileWithTicket(none, s, nullptr, f); }},
        {"bind e-mail", [&](VLErrorBlock f) { VLAPI::userBindEmail(none, nullptr, f); }},
        {"bind QQ", [&](VLErrorBlock f) { VLAPI::userBindQQOpenID(none, nullptr, f); }},
        {"forgot by e-mail", [&](VLErrorBlock f) { VLAPI::userForgotPasswordEmail(none, nullptr, f); }},
        {"forgot by mobile",
         [&](VLErrorBlock f) { VLAPI::userForgotPasswordMobilWithPassword(none, s, s, nullptr, f); }},
        {"avatar without image", [&](VLErrorBlock f) { VLAPI::userAvatar(nullptr, s, nullptr, f); }},
        {"SMS code without area", [&](VLErrorBlock f) { VLAPI::commonMessageValidWithMobile(s, 1, none, nullptr, f); }},
        {"device add without type",
         [&](VLErrorBlock f) { VLAPI::deviceAddWithDeviceID(s, s, none, s, s, s, nullptr, f); }},
        {"device modify without title",
         [&](VLErrorBlock f) { VLAPI::deviceModifyWithDeviceID(s, none, s, s, nullptr, f); }},
        {"device delete", [&](VLErrorBlock f) { VLAPI::deviceDeleteWithDeviceID(none, nullptr, f); }},
        {"device image without image", [&](VLErrorBlock f) { VLAPI::deviceImage(nullptr, s, nullptr, f); }},
        {"device image without device", [&](VLErrorBlock f) { VLAPI::deviceImage(testImage(2, 2), none, nullptr, f); }},
        {"status of no device", [&](VLErrorBlock f) { VLAPI::deviceStatusWithDevice(nullptr, nullptr, f); }},
        {"status of a device without identifier",
         [&](VLErrorBlock f) { VLAPI::deviceStatusWithDevice(emptyDevice, nullptr, f); }},
        {"share without mobile", [&](VLErrorBlock f) { VLAPI::deviceShareWithDeviceID(s, none, s, nullptr, f); }},
        {"share list", [&](VLErrorBlock f) { VLAPI::deviceShareListWithDeviceID(none, nullptr, f); }},
        {"share delete", [&](VLErrorBlock f) { VLAPI::deviceShareDeleteWithDeviceID(s, none, nullptr, f); }},
        {"barcode", [&](VLErrorBlock f) { VLAPI::deviceInfoWithBarcode(none, nullptr, f); }},
        {"sensor list", [&](VLErrorBlock f) { VLAPI::sensorListWithDeviceID(none, s, nullptr, f); }},
        {"long control without data",
         [&](VLErrorBlock f) { VLAPI::sensorControlWithDeviceID(s, s, s, none, nullptr, f); }},
        {"short control without value",
         [&](VLErrorBlock f) { VLAPI::sensorControlWithDeviceID(s, s, none, nullptr, f); }},
        {"short control without sensor",
         [&](VLErrorBlock f) { VLAPI::sensorControlWithDeviceID(s, none, s, nullptr, f); }},
        {"sensor add without name",
         [&](VLErrorBlock f) { VLAPI::sensorAddWithDeviceID(s, s, s, none, testImage(2, 2), s, s, s, nullptr, f); }},
        {"sensor update without type",
         [&](VLErrorBlock f) { VLAPI::sensorUpdateWithDeviceID(s, s, none, s, nullptr, s, s, s, nullptr, f); }},
        {"sensor delete", [&](VLErrorBlock f) { VLAPI::sensorDeleteWithDeviceID(s, none, nullptr, f); }},
        {"sensor data", [&](VLErrorBlock f) { VLAPI::sensorDataWithDeviceID(s, s, none, nullptr, f); }},
        {"provider check type 0", [&](VLErrorBlock f) { VLAPI::thirdpartyCheckWithThirdpartyType(0, s, nullptr, f); }},
        {"provider registration without ticket",
         [&](VLErrorBlock f) { VLAPI::thirdpartyRegisterWithThirdpartyType(1, s, s, s, none, s, s, s, nullptr, f); }},
        {"provider bind type 0",
         [&](VLErrorBlock f) { VLAPI::thirdpartyBindWithThirdpartyType(0, s, s, s, nullptr, f); }},
    };
    for (const auto& [name, call] : cases) {
        std::vector<platform::Error> errors;
        call([&](const platform::Error& e) { errors.push_back(e); });
        ASSERT_EQ(errors.size(), 1u) << name;
        EXPECT_EQ(errors[0].code, 40001) << name;
        EXPECT_EQ(errors[0].domain, "缺少必要参数") << name;
        EXPECT_TRUE(errors[0].userInfo.is_null()) << name;
        // The second run has no failure block, so nothing can be reported; the checks below only
        // confirm that nothing was sent.
        call(nullptr);  // no failure block: nothing at all
    }
    // The wait gives any request from the cases above time to reach the server before the count is
    // read.
    platform::RunLoop::runFor(0.1);
    EXPECT_EQ(server->requestCount(), 0u);
    EXPECT_EQ(globalCalls, 0) << "the global handlers never hear of a missing argument";
}

}  // namespace
