// Text that is not UTF-8 (a GBK-named router is common where the product sells) reaches each place
// that writes JSON: none of them aborts. Where the text is written as JSON the stray bytes become
// U+FFFD; the Wi-Fi name keeps its bytes where it is read, stored and read back.
#include "platform/CaptiveNetwork.h"
#include "sdk/API/VLAPI.h"
#include "sdk/Account/VLAccount.h"
#include "sdk/Account/VLToken.h"
#include "sdk/Tool/VLDatabase.h"
#include "sdk/Tool/VLLog.h"
#include "sdk/Tool/VLTool.h"
#include "sdk/Tool/VLUntils.h"
#include "tests/support/SdkServerTest.h"

namespace {

// "北京" in GBK: bytes that are no UTF-8.
const std::string kGbk = "\xB1\xB1\xBE\xA9";
// The exact bytes kGbk must become once it is written as JSON. Every expectation below compares
// against it byte for byte, so any change in how stray bytes are replaced shows up here.
const std::string kReplaced = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";

// Builds on SdkServerTest, whose reply() scripts the answer for a path and whose
// server->requests() hands back what was sent there.
class OtherEncodingTest : public testsupport::SdkServerTest {
protected:
    void holdToken() {
        // Saves a held token whose access_token is 32 'a' characters and whose expires_in is 7200.
        // Call it before any operation that sends a token, or that operation has none to send.
        VLToken::saveAsHeldToken(VLToken::fromJSON({{"access_token", std::string(32, 'a')}, {"expires_in", "7200"}}));
    }
};

TEST_F(OtherEncodingTest, ShortControlFormSendsTheValueReplaced) {
    holdToken();
    reply("/sensor/control", "0");
    bool done = false;
    VLAPI::sensorControlWithDeviceID(
        std::string("105B000000000001"), std::string("01"), kGbk, [&] { done = true; }, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    // control_data is built as JSON, so the value reaches the server already replaced. The request
    // still goes out and completes, and that completion is what sets done.
    EXPECT_EQ(server->requests(api("/sensor/control")).at(0).form.at("control_data"),
              "{\"value\":\"" + kReplaced + "\"}");
}

TEST_F(OtherEncodingTest, PurchaseListIsSentWithTheTextReplaced) {
    holdToken();
    reply("/user/perfect/userinfo", "0");
    bool done = false;
    // kGbk sits inside the purchase list under models, so the list has to pass through JSON before
    // it is sent.
    auto devices = nlohmann::json::array({{{"purchase_time", "2017"}, {"models", kGbk}}});
    VLAPI::userUpdateUserinfoWithName(
        std::string("n"), std::string("p"), std::string("q"), std::string("e"), kGbk, devices, [&] { done = true; },
        nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    auto sent = server->requests(api("/user/perfect/userinfo")).at(0).form;
    // The models key of each purchase is sent as model, with its text replaced. purchase_time
    // passes unchanged because it is plain ASCII.
    EXPECT_EQ(sent.at("buy_data"), "[{\"purchase_time\":\"2017\",\"model\":\"" + kReplaced + "\"}]");
    EXPECT_EQ(sent.at("user_address"), kGbk) << "a form field carries any bytes";
}

TEST_F(OtherEncodingTest, SavedSignInKeepsEverythingElse) {
    // The password and the area name are both given as kGbk. Only those two come back replaced,
    // while the account and the area code load unchanged.
    VLAccount::saveAccount(std::string("13800138000"), kGbk, std::string("86"), kGbk);
    auto saved = VLAccount::loadAccount();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->account, "13800138000");
    EXPECT_EQ(saved->areaCode, "86");
    EXPECT_EQ(saved->password, kReplaced);
    EXPECT_EQ(saved->areaName, kReplaced);
}

TEST_F(OtherEncodingTest, JoinedWifiNameKeepsItsBytes) {
    // The fake provider reports kGbk as the joined network for every reader below. It is reset to
    // nullptr at the end so the next test does not inherit it.
    platform::CaptiveNetwork::setProvider(std::make_shared<platform::FakeCaptiveNetwork>(kGbk));
    testsupport::LogCapture log;
    EXPECT_EQ(VLUntils::getCurrentWifi(), kGbk);
    auto info = VLUntils::fetchSSIDInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->at("SSID"), kGbk);
    EXPECT_TRUE(log.contains("sssssssssss")) << "the information is still printed";
    EXPECT_EQ(VLTool::SSID(), kGbk);
    VLDatabase::setDefaultSSID(kGbk);
    EXPECT_EQ(VLDatabase::getDefaultSSID(), kGbk);
    // The name is stored as its own password. The lookup then checks that kGbk survives both as
    // the key and as the stored value.
    VLDatabase::saveSSID(kGbk, kGbk);
    EXPECT_EQ(VLDatabase::loadPasswordWithSSID(kGbk), kGbk);
    platform::CaptiveNetwork::setProvider(nullptr);
}

TEST_F(OtherEncodingTest, PrintedErrorWithTheLogOn) {
    VLLog::isShowLog(true);
    testsupport::LogCapture log;
    bool failed = false;
    // The URL points at a loopback port from freeLoopbackPort(), so the post fails and only the
    // error callback runs. The non-UTF-8 path is part of what gets logged.
    VLAPI::postWithURL("https://127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort()) + "/" + kGbk,
                       VLParameters{}, nullptr, [&](const platform::Error&) { failed = true; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return failed; }));
    EXPECT_TRUE(log.contains("错误")) << log.joined();
    // Logging is switched back off so later tests start with it off again.
    VLLog::isShowLog(false);
}

}  // namespace
