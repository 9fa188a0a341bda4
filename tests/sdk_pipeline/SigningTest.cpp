// The signed parameter set: the signature, the eleven common parameters and the token.
#include <ctime>
#include <set>

#include "platform/Clock.h"
#include "platform/DeviceIdentity.h"
#include "platform/Paths.h"
#include "platform/Reachability.h"
#include "sdk/API/VLIOTTool.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Tool/NSString+VLCategory.h"
#include "sdk/Tool/VLTool.h"
#include "tests/support/TestHttpsServer.h"
#include "tests/support/TestSupport.h"

namespace {

// Answers every identity query with a fixed value except the machine string, which each instance
// takes so model-name mapping can be varied per test; the vendor identifier is the same text the
// common-parameter test expects as "imei".
class FakeIdentity : public platform::DeviceIdentity {
public:
    explicit FakeIdentity(std::string machine) : machine_(std::move(machine)) {}
    std::string machine() override { return machine_; }
    std::string systemName() override { return "iOS"; }
    std::string systemVersion() override { return "10.3.1"; }
    std::string deviceName() override { return "phone"; }
    std::string identifierForVendor() override { return "0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9"; }

private:
    std::string machine_;
};

// With utcPlus8 the epoch seconds are shifted by eight hours and broken down as UTC, so the result
// is the wall time at UTC+8 whatever the host's zone (00:30 UTC prints as 08:30); otherwise it is
// host local time. If the text does not fit 64 bytes, strftime returns 0 and the result is empty.
std::string timeText(std::chrono::system_clock::time_point when, const char* pattern, bool utcPlus8) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    if (utcPlus8) {
        t += 8 * 3600;
        gmtime_r(&t, &tm);
    } else {
        localtime_r(&t, &tm);
    }
    char text[64];
    return std::string(text, std::strftime(text, sizeof text, pattern, &tm));
}

// Whether `id` is the upper-case MD5 of `text` followed by a request's own number (one of the
// first few thousand a process makes).
bool isRequestIdOf(const std::string& id, const std::string& text) {
    // Tries each suffix in turn: with text "X", n = 3 hashes "X3"; a match means the id is that
    // hash.
    for (int n = 0; n < 4096; ++n) {
        if (VLCategory::upperMD5(text + std::to_string(n)) == id) return true;
    }
    return false;
}

class SigningTest : public testsupport::PlatformTest {
protected:
    // The virtual clock is switched on before anything reads time, so wallNow in a test and the
    // time processParamers stamps stay in step. Debug and release keys and secrets differ, so each
    // test can tell which server the manager chose; the reachability fake reports WWAN over 4G,
    // which is where the expected "network" value comes from.
    void SetUp() override {
        PlatformTest::SetUp();
        platform::Clock::useVirtual();
        manager = VLAPIManager::shareAPIManager();
        manager->setDebugKey("DKEY");
        manager->setDebugSecret("DSECRET");
        manager->setReleaseKey("RKEY");
        manager->setReleaseSecret("RSECRET");
        manager->setCompanyID("105B");
        platform::DeviceIdentity::setCurrent(std::make_shared<FakeIdentity>("iPhone9,1"));
        platform::Reachability::setProvider(std::make_shared<platform::FakeReachability>(
            platform::ReachabilityStatus::ViaWWAN, platform::DataNetworkType::G4));
    }
    void TearDown() override {
        // Clears the fake identity installed in SetUp before the base fixture's teardown.
        platform::DeviceIdentity::setCurrent(nullptr);
        PlatformTest::TearDown();
    }
    std::shared_ptr<VLAPIManager> manager;
};

// Keys sorted give a1 then b2; each key is followed by its value and the secret wraps both ends,
// giving "SECRETa1b2SECRET". The set is given as b, a to show the order comes from sorting, not
// from insertion.
TEST_F(SigningTest, GoldenSignatureHashesSecretKeysValuesSecret) {
    manager->setDebugSecret("SECRET");
    EXPECT_EQ(VLCategory::upperMD5("SECRETa1b2SECRET"), "F1CA300620DC3A2D1F06F6A195754D47");
    EXPECT_EQ(VELMORA::vlCreateVEDUVAutograph({{"b", "2"}, {"a", "1"}}), "F1CA300620DC3A2D1F06F6A195754D47");
    // The test server's own check agrees.
    EXPECT_EQ(testsupport::TestHttpsServer::signatureOf({{"b", "2"}, {"a", "1"}}, "SECRET"),
              "F1CA300620DC3A2D1F06F6A195754D47");
}

// Byte order puts '0' (0x30) before 'B' (0x42), '_' (0x5F), 'a' (0x61) and "ab", so the signed
// text is S + 05 B2 _3 a1 ab4 + S; a case-insensitive sort would place B2 after a1 and give
// another hash.
TEST_F(SigningTest, KeysAreSignedInByteOrder) {
    manager->setDebugSecret("S");
    VLParameters set{{"a", "1"}, {"B", "2"}, {"_", "3"}, {"ab", "4"}, {"0", "5"}};
    EXPECT_EQ(VELMORA::vlCreateVEDUVAutograph(set), VLCategory::upperMD5("S05B2_3a1ab4S"));
}

// The manager starts on the test server; one call to setIsConnectFormalServer switches both the
// app_key placed in the set and the secret the signature is checked against.
TEST_F(SigningTest, ProductionAndTestServersSignWithTheirOwnSecret) {
    VLParameters caller{{"device_id", "42"}};
    auto onTest = VLIOTTool::processParamers(caller, true);
    manager->setIsConnectFormalServer(true);
    auto onProduction = VLIOTTool::processParamers(caller, true);
    ASSERT_TRUE(onTest && onProduction);
    EXPECT_EQ(onTest->at("app_key"), "DKEY");
    EXPECT_EQ(onProduction->at("app_key"), "RKEY");
    EXPECT_EQ(onTest->at("sign"), testsupport::TestHttpsServer::signatureOf(*onTest, "DSECRET"));
    EXPECT_EQ(onProduction->at("sign"), testsupport::TestHttpsServer::signatureOf(*onProduction, "RSECRET"));
}

TEST_F(SigningTest, ServerChoiceSwitchesEveryDerivedValueAtOnce) {
    ::setenv("VELMORA_API_HOST_PRODUCTION", "prod.example.test", 1);
    ::setenv("VELMORA_API_HOST_TEST", "test.example.test", 1);
    ::setenv("VELMORA_PUSH_HOST_PRODUCTION", "push.example.test", 1);
    ::setenv("VELMORA_PUSH_HOST_TEST", "testpush.example.test", 1);
    EXPECT_EQ(manager->baseURL(), "https://test.example.test/v2.0");
    EXPECT_EQ(manager->appSecret(), "DSECRET");
    EXPECT_EQ(manager->mqttPushURL(), "testpush.example.test");
    manager->setIsConnectFormalServer(true);
    EXPECT_EQ(manager->baseURL(), "https://prod.example.test/v2.0");
    EXPECT_EQ(manager->appKey(), "RKEY");
    EXPECT_EQ(manager->appSecret(), "RSECRET");
    EXPECT_EQ(manager->mqttPushURL(), "push.example.test");
    // Switching servers changes only the derived accessors; the stored debug key is untouched, and
    // shareAPIManager still returns the same object.
    EXPECT_EQ(manager->debugKey(), "DKEY") << "stored keys stay";
    EXPECT_EQ(VLAPIManager::shareAPIManager(), manager);
}

TEST_F(SigningTest, ElevenCommonParametersOverCallerValues) {
    // The request time is local yyyyMMddHHmmss plus two digits of hundredths: 457 ms gives 45 and
    // the suffix "45". The timestamp parameter instead uses UTC+8.
    manager->setLocation("31.230416,121.473701");
    auto now = platform::Clock::wallNow();
    std::string imei = "0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9";
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    char hundredths[8];
    std::snprintf(hundredths, sizeof hundredths, "%02d", static_cast<int>(ms / 10));
    std::string requestTime = timeText(now, "%Y%m%d%H%M%S", false) + hundredths;

    // company_id, format, imei and sign from the caller are replaced by the common values;
    // device_id, which is not one of them, passes through.
    VLParameters caller{
        {"company_id", "999"}, {"format", "xml"}, {"imei", "mine"}, {"device_id", "42"}, {"sign", "forged"}};
    auto set = VLIOTTool::processParamers(caller, true);
    ASSERT_TRUE(set);
    // The eleven expected entries include the caller's device_id; "client" is the model name
    // mapped from "iPhone9,1" joined with the system version.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"app_key", "DKEY"},
        {"company_id", "105B"},
        {"location", "31.230416,121.473701"},
        {"format", "json"},
        {"timestamp", timeText(now, "%Y-%m-%d %H:%M:%S", true)},
        {"imei", imei},
        {"language", "en-US"},
        {"client", "iPhone_7,10.3.1"},
        {"client_version", "1.0.3,1"},
        {"network", "4G"},
        {"device_id", "42"},
    };
    for (const auto& [key, value] : expected) {
        ASSERT_TRUE(set->count(key)) << key;
        EXPECT_EQ(set->at(key), value) << key;
    }
    ASSERT_TRUE(set->count("request_id"));
    // The request id hashes imei, request time and a per-request number, so only a search over the
    // numbers can confirm it.
    EXPECT_TRUE(isRequestIdOf(set->at("request_id"), imei + requestTime)) << set->at("request_id");
    // Eleven entries plus request_id and sign gives thirteen; nothing else may be added.
    EXPECT_EQ(set->size(), expected.size() + 2) << "plus request_id and sign, nothing else";
    EXPECT_FALSE(set->count("token"));
    // The caller's "sign" was dropped before signing, so the signature covers the set without it.
    EXPECT_EQ(set->at("sign"), testsupport::TestHttpsServer::signatureOf(*set, "DSECRET"));
}

// A peer that drops repeated ids must not drop a second request of the same hundredth.
TEST_F(SigningTest, RequestsOfTheSameHundredthCarryTheirOwnRequestIds) {
    // The virtual clock is never advanced here, so imei and time are identical for all three
    // requests and only the appended number can make the ids differ.
    std::set<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        auto set = VLIOTTool::processParamers(VLParameters{}, true);
        ASSERT_TRUE(set);
        const std::string& id = set->at("request_id");
        // 32 upper-case hex characters is the length and alphabet of an upper MD5 digest.
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 3u) << "the virtual clock stood still: one hundredth for all three";
}

// The vendor identifier, the model and system and the program's version do not change while the
// process runs: they are read once, not for every request.
TEST_F(SigningTest, TheVendorIdentifierIsReadOnce) {
    // Without an identity the vendor identifier comes from the file in the library directory; the
    // first request reads it before the counter starts watching.
    platform::DeviceIdentity::setCurrent(nullptr);
    auto first = VLIOTTool::processParamers(VLParameters{}, true);
    ASSERT_TRUE(first);
    testsupport::FileOpenCounter opens(platform::Paths::library() + "/identifierForVendor");
    for (int i = 0; i < 20; ++i) {
        auto set = VLIOTTool::processParamers(VLParameters{}, true);
        ASSERT_TRUE(set);
        EXPECT_EQ(set->at("imei"), first->at("imei"));
        EXPECT_EQ(set->at("client"), first->at("client"));
        opens.opens();  // read after each request: the same open twice in a row is told once
    }
    // Twenty requests after the first open the file zero times, so the values were kept from the
    // first read.
    EXPECT_EQ(opens.opens(), 0);
    platform::DeviceIdentity::setCurrent(std::make_shared<FakeIdentity>("iPhone9,1"));
    EXPECT_EQ(VLIOTTool::processParamers(VLParameters{}, true)->at("client"), "iPhone_7,10.3.1")
        << "another identity is asked again";
}

TEST_F(SigningTest, TokenIsFilledAndSignedOnlyWhenAskedFor) {
    // A "token" key with no token held makes processParamers fail instead of sending an empty
    // token.
    EXPECT_FALSE(VLIOTTool::processParamers(VLParameters{{"token", ""}}, false)) << "no token held";
    manager->setToken("abcdefabcdefabcdefabcdefabcdef12");
    // The expiry is set two hours past the virtual wall clock.
    manager->setExpiresTime(platform::Clock::wallNow() + std::chrono::hours(2));
    auto set = VLIOTTool::processParamers(VLParameters{{"token", ""}}, false);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->at("token"), "abcdefabcdefabcdefabcdefabcdef12");
    EXPECT_EQ(set->at("sign"), testsupport::TestHttpsServer::signatureOf(*set, "DSECRET"));
    // Without a "token" key in the caller's set, no token is added even while one is held.
    EXPECT_FALSE(VLIOTTool::processParamers(VLParameters{}, false)->count("token"));
    manager->setToken(std::string());
    EXPECT_FALSE(VLIOTTool::processParamers(VLParameters{{"token", ""}}, false)) << "an empty token is none";
}

TEST_F(SigningTest, NetworkKindAndModelNames) {
    const std::vector<std::pair<platform::DataNetworkType, std::string>> kinds = {
        {platform::DataNetworkType::None, "无网络"}, {platform::DataNetworkType::G2, "2G"},
        {platform::DataNetworkType::G3, "3G"},       {platform::DataNetworkType::G4, "4G"},
        {platform::DataNetworkType::WiFi, "WIFI"},
    };
    for (const auto& [type, text] : kinds) {
        // The status stays ViaWiFi throughout; the text follows only the data network type.
        platform::Reachability::setProvider(
            std::make_shared<platform::FakeReachability>(platform::ReachabilityStatus::ViaWiFi, type));
        EXPECT_EQ(VLTool::getNetWorkStates(), text);
    }
    // Known machines map to names, x86_64 maps to "Simulator", and unknown strings such as
    // "aarch64" and "iPhone10,1" come back unchanged.
    const std::vector<std::pair<std::string, std::string>> models = {
        {"iPhone5,2", "iPhone_5"},    {"iPhone7,1", "iPhone_6_P"}, {"iPod3,1", "iPod_3G"},
        {"iPad4,8", "iPad_mini_3"},   {"x86_64", "Simulator"},     {"aarch64", "aarch64"},
        {"iPhone10,1", "iPhone10,1"},
    };
    for (const auto& [machine, name] : models) {
        platform::DeviceIdentity::setCurrent(std::make_shared<FakeIdentity>(machine));
        EXPECT_EQ(VLTool::getDeviceModel(), name) << machine;
    }
}

}  // namespace
