// What the operations make of the cloud's replies: stored tokens, device records, uploads, and
// payloads of an unexpected shape.
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLTokenRefresher.h"
#include "sdk/Account/VLAccount.h"
#include "sdk/Account/VLToken.h"
#include "sdk/Model/VLDevice.h"
#include "sdk/Tool/NSString+VLCategory.h"
#include "tests/sdk_operations/OperationRows.h"
#include "tests/support/SdkServerTest.h"

namespace {

// kIssued is the token the fake server hands out, and kOld the one held before a call, so each
// test can tell whether a reply replaced the stored token.
const char* kIssued = "fedcba9876543210fedcba9876543210";
const char* kOld = "0123456789abcdef0123456789abcdef";

class OperationReplyTest : public testsupport::SdkServerTest {
protected:
    // Stores kOld as the held token with a two-hour expiry and the password old-pw. Several tests
    // check whether this state is kept or replaced.
    void holdToken() {
        auto token = VLToken::fromJSON({{"access_token", kOld}, {"expires_in", "7200"}});
        token->password = "old-pw";
        VLToken::saveAsHeldToken(token);
    }
    // Registers a code-0 sign-in reply at path carrying kIssued, an expiry and a user ID.
    void answerSignIn(const char* path) {
        reply(path, "0", {{"access_token", kIssued}, {"expires_in", "7200"}, {"user_id", "U1"}});
    }
};

TEST_F(OperationReplyTest, SignInStoresTheTokenBeforeItsSuccessBlock) {
    answerSignIn("/user/login");
    bool checked = false;
    // The checks run inside the success block. They prove that the token, the plain password and
    // the manager's token and expiry were all stored before the block was called.
    VLAPI::userLoginWithAccount(
        std::string("13800138000"), std::string("Secret1"), std::string("86"),
        [&] {
            auto stored = VLToken::loadToken();
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->access_token, kIssued);
            EXPECT_EQ(stored->password, "Secret1") << "the push channel's password";
            EXPECT_EQ(manager->token(), kIssued);
            EXPECT_TRUE(manager->expiresTime());
            checked = true;
        },
        nullptr);
    // pumpUntil runs the loop until the block has run; if it never does, the assertion fails.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return checked; }));
    // The password goes out as its MD5 digest, while the stored token keeps the plain text.
    EXPECT_EQ(server->requests(api("/user/login")).at(0).form.at("password"), VLCategory::MD5("Secret1"))
        << "the request carries only the digest";
}

TEST_F(OperationReplyTest, SignInStoresItsTokenWithoutASuccessBlockToo) {
    answerSignIn("/user/login_fast");
    // Both blocks are null, which shows that storing the token does not depend on a success block.
    VLAPI::userLoginFastWithMobile(std::string("138"), std::string("1"), std::nullopt, std::string("T"), nullptr,
                                   nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return VLAccount::haveToken(); }));
    EXPECT_EQ(VLToken::loadToken()->access_token, kIssued);
    EXPECT_FALSE(VLToken::loadToken()->password) << "the fast sign-in stores no password";
}

TEST_F(OperationReplyTest, SignInSuccessWithoutATokenIsAFailureAndKeepsTheStoredOne) {
    holdToken();
    // Code 0, but the data has no access_token.
    reply("/user/login", "0", {{"user_id", "U1"}});
    std::optional<platform::Error> error;
    bool succeeded = false;
    VLAPI::userLoginWithAccount(
        std::string("a"), std::string("b"), std::nullopt, [&] { succeeded = true; },
        [&](const platform::Error& e) { error = e; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return error.has_value(); }));
    EXPECT_FALSE(succeeded);
    // A success reply without a token fails with -1016. The held token, its password and the
    // manager's token all stay at their old values.
    EXPECT_EQ(error->code, -1016);
    EXPECT_EQ(VLToken::loadToken()->access_token, kOld);
    EXPECT_EQ(VLToken::loadToken()->password, "old-pw");
    EXPECT_EQ(manager->token(), kOld);
}

// A success code without the token the call must bring (none, or an empty one) is one outcome, a
// failure: the global handlers hear it, not a success, and the stored token stays.
TEST_F(OperationReplyTest, ASuccessWithoutATokenIsOneFailureForTheCallAndTheGlobalHandlers) {
    using Calls = std::vector<std::string>;
    // Each case names a call, the path and reply code that count as success for it, and a function
    // that starts the call while logging into a shared list.
    struct Case {
        const char* call;
        const char* path;
        const char* code;
        std::function<void(Calls&)> start;
    };
    // Builds a failure block that logs the error code. calls is captured by reference, so the list
    // must outlive the call, as it does within one loop pass.
    auto failure = [](Calls& calls) {
        return [&calls](const platform::Error& e) { calls.push_back("failure " + std::to_string(e.code)); };
    };
    const std::vector<Case> cases = {
        {"sign-in", "/user/login", "0",
         [&](Calls& calls) {
             VLAPI::userLoginWithAccount(
                 std::string("a"), std::string("b"), std::nullopt, [&] { calls.push_back("success"); }, failure(calls));
         }},
        {"fast sign-in", "/user/login_fast", "0",
         [&](Calls& calls) {
             VLAPI::userLoginFastWithMobile(
                 std::string("138"), std::string("1"), std::nullopt, std::string("T"),
                 [&] { calls.push_back("success"); }, failure(calls));
         }},
        {"provider registration", "/thirdparty/register", "0",
         [&](Calls& calls) {
             VLAPI::thirdpartyRegisterWithThirdpartyType(
                 2, std::string("open"), std::string("138"), std::string("1"), std::string("T"), std::nullopt,
                 std::nullopt, std::string("pw"), [&] { calls.push_back("success"); }, failure(calls));
         }},
        {"provider bind", "/thirdparty/bind/exist", "0",
         [&](Calls& calls) {
             VLAPI::thirdpartyBindWithThirdpartyType(
                 2, std::string("open"), std::string("a"), std::string("pw"), [&] { calls.push_back("success"); },
                 failure(calls));
         }},
        {"provider check 30118", "/thirdparty/check", "30118",
         [&](Calls& calls) {
             // The provider check counts as a sign-in only with code 30118, so that is the code
             // its case replies with.
             VLAPI::thirdpartyCheckWithThirdpartyType(
                 2, std::string("open"), [&](bool known) { calls.push_back(known ? "success YES" : "success NO"); },
                 failure(calls));
         }},
        {"token refresh", "/user/refresh_token", "0",
         [&](Calls& calls) { VLAPI::userRefreshTokenSuccess([&] { calls.push_back("success"); }, failure(calls)); }},
    };
    // Every call is tried with two tokenless payloads: one without an access_token member and one
    // where it is empty.
    const std::pair<const char*, nlohmann::json> tokenless[] = {
        {"no access_token", {{"user_id", "U1"}, {"expires_in", "7200"}}},
        {"an empty access_token", {{"access_token", ""}, {"user_id", "U1"}, {"expires_in", "7200"}}},
    };
    for (const auto& [payload, data] : tokenless) {
        for (const auto& c : cases) {
            // The token is held again before every case, so each starts from kOld.
            holdToken();
            Calls calls;
            // The global handlers are replaced per case, so they log into this case's list.
            manager->setSuccessHanlder([&](const std::shared_ptr<VLResult>&) { calls.push_back("global success"); });
            manager->setFailureHanlder(
                [&](const platform::Error& e) { calls.push_back("global failure " + std::to_string(e.code)); });
            reply(c.path, c.code, data);
            c.start(calls);
            // Waits for two entries, then runs the loop 50 ms more. A late third callback, such as
            // a success, would then still show in the equality below.
            ASSERT_TRUE(testsupport::pumpUntil([&] { return calls.size() >= 2; })) << c.call << ", " << payload;
            platform::RunLoop::runFor(0.05);
            // Exactly one outcome per handler is expected, in order: the global failure first,
            // then the call's own failure, both -1016, and no success anywhere.
            EXPECT_EQ(calls, (Calls{"global failure -1016", "failure -1016"})) << c.call << ", " << payload;
            EXPECT_EQ(VLToken::loadToken()->access_token, kOld) << c.call << ", " << payload;
            EXPECT_EQ(manager->token(), kOld) << c.call << ", " << payload;
            // Waits for any token refresh to end before the next case, so the refresh cannot
            // change the token that case checks.
            ASSERT_TRUE(testsupport::pumpUntil([] { return !VLTokenRefresher::isRefreshing(); }))
                << c.call << ", " << payload;
        }
    }
    // Clears the global handlers, whose lambdas capture this test's locals, so they are not called
    // after the test ends.
    manager->setSuccessHanlder(nullptr);
    manager->setFailureHanlder(nullptr);
}

TEST_F(OperationReplyTest, FailedSignInStoresNothing) {
    holdToken();
    // A non-zero code with a message reaches the call's failure block with that code unchanged.
    reply("/user/login", "20007", nullptr, "帐号或密码错误");
    std::optional<platform::Error> error;
    VLAPI::userLoginWithAccount(std::string("a"), std::string("b"), std::nullopt, nullptr,
                                [&](const platform::Error& e) { error = e; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return error.has_value(); }));
    EXPECT_EQ(error->code, 20007);
    EXPECT_EQ(VLToken::loadToken()->access_token, kOld);
}

TEST_F(OperationReplyTest, DeviceListFlattensTheGroupsIntoRecords) {
    holdToken();
    // In the first case, group one gives D1 and D2, and the empty group and the group without
    // devices give none. In the last group only the object with id D3 counts; 5 and "x" are
    // skipped. The result is D1, D2, D3 in order. Any data that is not an array of groups gives an
    // empty list.
    const std::vector<std::pair<nlohmann::json, std::vector<std::string>>> cases = {
        {nlohmann::json::array({{{"devices",
                                  {{{"id", "D1"}, {"title", "Living"}, {"online", "1"}, {"s00", "S00,1,3,0,0830"}},
                                   {{"id", "D2"}, {"title", "Bed"}}}}},
                                {{"devices", nlohmann::json::array()}},
                                {{"name", "no devices member"}},
                                {{"devices", {{{"id", "D3"}}, 5, "x"}}}}),
         {"D1", "D2", "D3"}},
        {nlohmann::json::array(), {}},
        {{{"devices", {{{"id", "D1"}}}}}, {}},  // an object, not a list of groups
        {"text", {}},
    };
    for (const auto& [data, ids] : cases) {
        reply("/device/list", "0", data);
        std::optional<std::vector<std::shared_ptr<VLDevice>>> devices;
        VLAPI::deviceLiseSuccess([&](const std::vector<std::shared_ptr<VLDevice>>& list) { devices = list; }, nullptr);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return devices.has_value(); })) << data.dump();
        std::vector<std::string> got;
        // A record without an ID shows as "?", so a missing ID still fails the comparison.
        for (const auto& d : *devices) got.push_back(d->ID.value_or("?"));
        EXPECT_EQ(got, ids) << data.dump();
    }
    // The first payload is requested again to check the fields of D1.
    reply("/device/list", "0", cases[0].first);
    std::shared_ptr<VLDevice> first;
    VLAPI::deviceLiseSuccess([&](const std::vector<std::shared_ptr<VLDevice>>& list) { first = list.at(0); }, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return first != nullptr; }));
    EXPECT_EQ(first->title, "Living");
    // The online text "1" becomes true.
    EXPECT_TRUE(first->online);
    ASSERT_TRUE(first->s00Array);
    // s00Array is the s00 text split on commas without its first field: "S00,1,3,0,0830" gives 1,
    // 3, 0, 0830.
    EXPECT_EQ(*first->s00Array, (std::vector<std::string>{"1", "3", "0", "0830"}));
}

TEST_F(OperationReplyTest, ControlPostsTheControlData) {
    holdToken();
    reply("/sensor/control", "0");
    bool done = false;
    VLAPI::sensorControlWithDeviceID(
        std::string("105B000000000001"), std::string("01"), std::string("1"), [&] { done = true; }, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    auto sent = server->requests(api("/sensor/control")).at(0);
    // control_data is a JSON text holding the given value under "value".
    EXPECT_EQ(sent.form.at("control_data"), "{\"value\":\"1\"}");
    EXPECT_EQ(sent.form.at("sensor_type"), "1");
    EXPECT_EQ(sent.form.at("device_id"), "105B000000000001");
    // controlText escapes the quote in the value, so 3"} stays inside the string instead of
    // closing it.
    EXPECT_EQ(VLAPI::controlText("3\"}"), R"({"value":"3\"}"})") << "a quote cannot end the text early";
}

TEST_F(OperationReplyTest, UploadArrivesAsASquareJpegPart) {
    holdToken();
    reply("/user/avatar", "0");
    // A 1000 by 500 picture whose halves differ in colour, so a pixel's position in the output
    // shows which half it came from.
    auto image = rows::halvesImage(1000, 500);
    bool done = false;
    VLAPI::userAvatar(
        image, std::string("nick"), [&] { done = true; }, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    auto sent = server->requests(api("/user/avatar")).at(0);
    ASSERT_EQ(sent.files.size(), 1u);
    const auto& part = sent.files[0];
    // The upload is one part named avatar, with an empty file name and the image/jpeg type, sent
    // next to the nickname form field.
    EXPECT_EQ(part.name, "avatar");
    EXPECT_EQ(part.fileName, "");
    EXPECT_EQ(part.contentType, "image/jpeg");
    EXPECT_EQ(sent.form.at("user_nickname"), "nick");

    auto jpeg = rows::decodeJPEG(part.content);
    ASSERT_TRUE(jpeg);
    // The part decodes as a 250 by 250 JPEG although the source is twice as wide as it is tall.
    EXPECT_EQ(jpeg->width, 250);
    EXPECT_EQ(jpeg->height, 250);
    auto pixel = [&](int x, int y) { return jpeg->pixel(x, y); };
    // Samples on the middle row at x 60 and x 190. The left one must be above 200 in channel 0 and
    // below 60 in channel 2; the right one must be above 200 in channel 2.
    EXPECT_GT(pixel(60, 125)[0], 200) << "the left half is red: the picture was stretched, not cropped";
    EXPECT_LT(pixel(60, 125)[2], 60);
    EXPECT_GT(pixel(190, 125)[2], 200) << "the right half is blue";
}

TEST_F(OperationReplyTest, StatusMergesTheReplyIntoANewDevice) {
    holdToken();
    auto device = std::make_shared<VLDevice>();
    device->ID = "D1";
    device->title = "Living";
    device->online = false;
    // The status data is accepted both as an object and as a JSON text holding the same object.
    const std::vector<nlohmann::json> replies = {{{"online", "1"}}, nlohmann::json("{\"online\":\"1\"}")};
    for (const auto& data : replies) {
        reply("/device/status", "0", data);
        std::shared_ptr<VLDevice> merged;
        bool called = false;
        VLAPI::deviceStatusWithDevice(
            device,
            [&](const std::shared_ptr<VLDevice>& d) {
                merged = d;
                called = true;
            },
            nullptr);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return called; }));
        ASSERT_TRUE(merged);
        EXPECT_TRUE(merged->online);
        EXPECT_EQ(merged->title, "Living");
        EXPECT_EQ(merged->ID, "D1");
        // The block gets a new device that combines the reply's fields with the given one's, while
        // the given device keeps online false.
        EXPECT_FALSE(device->online) << "the given device is not changed";
    }
    // An array payload must still call the block, with a null device.
    reply("/device/status", "0", nlohmann::json::array({1}));
    bool called = false;
    // merged starts as the given device, so only a null handed to the block can leave it empty.
    std::shared_ptr<VLDevice> merged = device;
    VLAPI::deviceStatusWithDevice(
        device,
        [&](const std::shared_ptr<VLDevice>& d) {
            merged = d;
            called = true;
        },
        nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return called; }));
    EXPECT_FALSE(merged) << "a payload of another shape gives none, not silence";
}

// The merged record's status list is the one of the status text it holds: a fresh "s00" brings its
// own list, and a reply without one keeps the given device's text and list together.
TEST_F(OperationReplyTest, StatusListFollowsTheStatusTextItCameWith) {
    holdToken();
    // Built from key values, the device derives s00Array from its s00 text at once: x,1,3,0 gives
    // 1, 3, 0.
    auto device = VLDevice::objectWithKeyValues({{"id", "D1"}, {"s00", "x,1,3,0"}});
    ASSERT_EQ(*device->s00Array, (std::vector<std::string>{"1", "3", "0"}));
    struct Case {
        nlohmann::json data;
        std::string s00;
        std::vector<std::string> list;
    };
    // Replies with an s00, whether given as an object or as JSON text, bring their own text and
    // list. The reply with only online keeps x,1,3,0 and its list.
    const Case cases[] = {
        {{{"s00", "y,0,1,5,1"}}, "y,0,1,5,1", {"0", "1", "5", "1"}},
        {nlohmann::json("{\"s00\":\"y,2\"}"), "y,2", {"2"}},
        {{{"online", "1"}}, "x,1,3,0", {"1", "3", "0"}},
    };
    for (const auto& c : cases) {
        reply("/device/status", "0", c.data);
        std::shared_ptr<VLDevice> merged;
        VLAPI::deviceStatusWithDevice(
            device, [&](const std::shared_ptr<VLDevice>& d) { merged = d; }, nullptr);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return merged != nullptr; })) << c.data;
        EXPECT_EQ(merged->s00(), c.s00);
        ASSERT_TRUE(merged->s00Array) << c.data;
        EXPECT_EQ(*merged->s00Array, c.list) << c.data;
    }
    EXPECT_EQ(*device->s00Array, (std::vector<std::string>{"1", "3", "0"})) << "the given device is not changed";
}

TEST_F(OperationReplyTest, PayloadsOfAnotherShapeGiveNilOrAnEmptyList) {
    holdToken();
    // An array where an object is expected gives a null value.
    reply("/sensor/data", "0", nlohmann::json::array({1, 2}));
    std::optional<nlohmann::json> value;
    VLAPI::sensorDataWithDeviceID(
        std::string("D"), std::string("S"), std::string("1"), [&](const nlohmann::json& v) { value = v; }, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return value.has_value(); }));
    EXPECT_TRUE(value->is_null());

    // An object where a list is expected gives an empty array.
    reply("/user/buy/model_list", "0", {{"not", "a list"}});
    value.reset();
    VLAPI::userBuyModelListSuccess([&](const nlohmann::json& v) { value = v; }, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return value.has_value(); }));
    EXPECT_EQ(*value, nlohmann::json::array());

    // From the bind list, only the third_party_type of object entries that have one is kept, as
    // given: 2 and "3". The number 7 and the object without the key are dropped.
    reply("/thirdparty/bind/list", "0",
          nlohmann::json::array({{{"third_party_type", 2}}, 7, {{"x", 1}}, {{"third_party_type", "3"}}}));
    value.reset();
    VLAPI::thirdpartyGetBindListSuccess([&](const nlohmann::json& v) { value = v; }, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return value.has_value(); }));
    EXPECT_EQ(*value, nlohmann::json::array({2, "3"}));

    // Only the ticket text is handed on to the block.
    reply("/common/message_valid", "0", {{"ticket", "TK"}});
    value.reset();
    VLAPI::commonMessageValidWithMobile(
        std::string("138"), 0, std::string("86"), [&](const nlohmann::json& v) { value = v; }, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return value.has_value(); }));
    EXPECT_EQ(*value, "TK");
}

TEST_F(OperationReplyTest, ProviderCheckSignsInOnlyOn30118) {
    holdToken();
    // Code 0 means the account is not known. The block gets false, and the access_token in the
    // data is not stored.
    reply("/thirdparty/check", "0", {{"access_token", kIssued}});
    std::optional<bool> known;
    VLAPI::thirdpartyCheckWithThirdpartyType(
        1, std::string("O"), [&](bool k) { known = k; }, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return known.has_value(); }));
    EXPECT_FALSE(*known);
    EXPECT_EQ(VLToken::loadToken()->access_token, kOld);

    // Code 30118 signs in: the token is stored before the block gets true, and no password is
    // stored.
    reply("/thirdparty/check", "30118", {{"access_token", kIssued}, {"expires_in", "60"}});
    known.reset();
    VLAPI::thirdpartyCheckWithThirdpartyType(
        1, std::string("O"),
        [&](bool k) {
            EXPECT_EQ(VLToken::loadToken()->access_token, kIssued) << "stored before the block runs";
            known = k;
        },
        nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return known.has_value(); }));
    EXPECT_TRUE(*known);
    EXPECT_FALSE(VLToken::loadToken()->password);
}

TEST_F(OperationReplyTest, SetUpKeepsHeldTextsAndRefreshesAStoredToken) {
    // The second set-up call replaces only the company ID. nullopt and empty texts keep the values
    // from the first call, so K1, S1 and RK stay.
    VLAPI::initWithIsFormalServer(false, std::string("105B"), std::string("K1"), std::string("S1"), std::string("RK"),
                                  std::string("RS"), false);
    VLAPI::initWithIsFormalServer(false, std::string("106C"), std::nullopt, std::string(""), std::string(""),
                                  std::nullopt, false);
    EXPECT_EQ(manager->companyID(), "106C");
    EXPECT_EQ(manager->debugKey(), "K1");
    EXPECT_EQ(manager->debugSecret(), "S1");
    EXPECT_EQ(manager->releaseKey(), "RK");
    EXPECT_EQ(VLAPI::companyID(), "106C");
    // imei() yields a text of 36 characters.
    EXPECT_EQ(VLAPI::imei().size(), 36u);
    // No token is held yet, so 100 ms of loop must pass without any request.
    platform::RunLoop::runFor(0.1);
    EXPECT_EQ(server->requestCount(), 0u) << "no token stored, no refresh";

    manager->setDebugSecret(kSecret);
    holdToken();
    reply("/user/refresh_token", "0", {{"access_token", kIssued}, {"expires_in", "7200"}});
    // With a held token, set-up with every value absent starts one refresh. The wait ends once the
    // refresh is over and the manager holds kIssued.
    VLAPI::initWithIsFormalServer(false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);
    ASSERT_TRUE(
        testsupport::pumpUntil([&] { return !VLTokenRefresher::isRefreshing() && manager->token() == kIssued; }));
    EXPECT_EQ(server->requests(api("/user/refresh_token")).size(), 1u);
    // The refresh replaces the token but keeps the stored password.
    EXPECT_EQ(VLToken::loadToken()->password, "old-pw");
}

TEST_F(OperationReplyTest, HostVersionEndingInUnderscoreTSelectsTestServers) {
    // Only an exact uppercase _T at the end selects the test servers, so 1.0.3_T gives formal
    // false. A lowercase _t, a _T inside the version or no suffix keep the formal servers.
    const std::vector<std::pair<std::string, bool>> versions = {
        {"1.0.3_T", false}, {"1.0.3_t", true}, {"1_T.0", true}, {"1.0.3", true}};
    for (const auto& [version, formal] : versions) {
        testsupport::TempDir bundle("velmora-bundle");
        // Each version is written into a fresh bundle's Info.json, and that bundle is made the
        // main one before set-up reads it.
        platform::Files::writeAtomically(bundle.path() + "/Info.json",
                                         nlohmann::json{{"CFBundleShortVersionString", version}}.dump());
        platform::Bundle::setMainBundlePath(bundle.path());
        // The flag is first set to the opposite of the expected value, so the check proves that
        // set-up wrote it.
        manager->setIsConnectFormalServer(!formal);
        VLAPI::initWithCompanyID(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);
        EXPECT_EQ(manager->isConnectFormalServer(), formal) << version;
    }
}

}  // namespace
