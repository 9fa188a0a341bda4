// The configuration object: language, location, day test, and the crash-report start-up.
#include <sys/stat.h>
#include <csignal>

#include "platform/Clock.h"
#include "platform/CrashReporter.h"
#include "platform/Files.h"
#include "platform/LocationManager.h"
#include "sdk/API/VelmoraSDK.h"
#include "sdk/Config/VLAPIManager.h"
#include "tests/support/SdkServerTest.h"

namespace {

// Tests the configuration side of the SDK: VLAPIManager::defaultLanguage, the manager's values at
// creation, the location text taken from one fix, isToday, checkToken without a token, the company
// identifier, and the crash reporter's record-then-upload cycle. The fixture runs against the
// loopback test server, whose request log shows what checkToken and the crash upload sent. The
// crash test depends on order: a death-test child installs the reporter and aborts, the parent
// then finds the stored report, and only then does initBugHD upload it and remove it.
TEST(LanguageTest, ChineseScriptsGiveZhCnEverythingElseEnUs) {
    // Only a first entry with a Hans or Hant script gives zh-CN. Plain zh-CN and zh fall back to
    // en-US, a Chinese entry after en-GB is ignored, and an empty list gives en-US.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"zh-Hans-CN", "en-US"}, "zh-CN"},
        {{"zh-Hant-TW"}, "zh-CN"},
        {{"zh-Hant-HK"}, "zh-CN"},
        {{"zh-Hans"}, "zh-CN"},
        {{"zh-CN"}, "en-US"},
        {{"zh"}, "en-US"},
        {{"ja-JP"}, "en-US"},
        {{"en-GB", "zh-Hans"}, "en-US"},
        {{}, "en-US"},
    };
    for (const auto& [languages, expected] : cases) {
        // The message names the first preference, or nothing for the empty list, so a failing case
        // can be identified.
        EXPECT_EQ(VLAPIManager::defaultLanguage(languages), expected) << (languages.empty() ? "" : languages[0]);
    }
}

class ConfigurationTest : public testsupport::SdkServerTest {};

TEST_F(ConfigurationTest, DefaultsAtCreation) {
    EXPECT_EQ(manager->format(), "json");
    EXPECT_EQ(manager->language(), "en-US");
    EXPECT_EQ(manager->location(), "");
    EXPECT_FALSE(manager->isShowLog());
    EXPECT_FALSE(manager->isNode());
    EXPECT_FALSE(manager->isConnectFormalServer());
    EXPECT_FALSE(manager->token()) << "no token file";
    EXPECT_FALSE(manager->expiresTime());
}

TEST_F(ConfigurationTest, OneLocationFixBecomesTheLocationText) {
    platform::Placemark place;
    // The placemark's coordinates differ from the fix's 31.23,121.47, and the expected text is
    // built from the placemark's.
    place.location = {31.2304162, 121.4737021};
    platform::LocationManager::setSource(std::make_shared<platform::FakeLocationSource>(
        platform::Location{31.23, 121.47}, std::vector<platform::Placemark>{place}));
    // Turning location use on creates the location manager, asks for authorization and starts one
    // fix.
    manager->setIsUseLocation(true);
    ASSERT_TRUE(manager->locationManager());
    EXPECT_TRUE(manager->locationManager()->authorizationRequested());
    EXPECT_DOUBLE_EQ(manager->locationManager()->distanceFilter, 0.5);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !manager->location().empty(); }, 5));
    // Six decimals from the placemark: 31.2304162 gives 31.230416 and 121.4737021 gives
    // 121.473702.
    EXPECT_EQ(manager->location(), "31.230416,121.473702");
    EXPECT_FALSE(manager->locationManager()->isUpdating()) << "one fix per start";
    // The source is set statically, so it is cleared here to keep the fake out of later tests.
    platform::LocationManager::setSource(nullptr);
}

TEST_F(ConfigurationTest, NoPlacemarkKeepsTheLocation) {
    platform::LocationManager::setSource(
        std::make_shared<platform::FakeLocationSource>(platform::Location{1, 2}, std::vector<platform::Placemark>{}));
    manager->setLocation("9.000000,9.000000");
    manager->setIsUseLocation(true);
    // Gives the fake fix time to arrive. With no placemark, the value set beforehand must survive.
    platform::RunLoop::runFor(0.2);
    EXPECT_EQ(manager->location(), "9.000000,9.000000");
    platform::LocationManager::setSource(nullptr);
}

TEST_F(ConfigurationTest, IsTodayComparesCalendarDays) {
    // A virtual clock keeps now from crossing midnight between the calls below.
    platform::Clock::useVirtual();
    auto now = platform::Clock::wallNow();
    EXPECT_TRUE(manager->isToday(now));
    // 48 hours ahead is always another calendar day, and an absent date is never today.
    EXPECT_FALSE(manager->isToday(now + std::chrono::hours(48)));
    EXPECT_FALSE(manager->isToday(std::nullopt));
}

TEST_F(ConfigurationTest, NoTokenMeansARefreshThatFailsWithNeedToken) {
    std::optional<platform::Error> tokenError;
    manager->setTokenErrorHanlder([&](const platform::Error& e) { tokenError = e; });
    // With no token, checkToken returns true and reports 10002 "need token" to the token handler
    // synchronously, with no refresh request sent.
    EXPECT_TRUE(manager->checkToken());
    ASSERT_TRUE(tokenError);
    EXPECT_EQ(tokenError->code, 10002);
    EXPECT_EQ(tokenError->domain, "need token");
    EXPECT_EQ(server->requestCount(), 0u);
}

TEST_F(ConfigurationTest, EmptyCrashKeyOnlyLogs) {
    testsupport::LogCapture log;
    // Both an empty key and an absent key only log the error, and the reporter stays uninstalled.
    VelmoraSDK::initBugHD(std::string());
    VelmoraSDK::initBugHD(std::nullopt);
    EXPECT_TRUE(log.contains("initBugHd error !"));
    EXPECT_FALSE(platform::CrashReporter::isInstalled());
}

TEST_F(ConfigurationTest, CompanyIdentifierComesFromTheConfiguration) { EXPECT_EQ(VelmoraSDK::getCompanyID(), "105B"); }

TEST_F(ConfigurationTest, CrashIsRecordedAndSentAtTheNextStart) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child keeps this test's data root
    // The child installs the reporter with an unreachable upload URL and aborts, so the report can
    // only be stored, not sent.
    EXPECT_EXIT(
        {
            platform::CrashReporter::install("https://127.0.0.1:1/kscrash?key=K");
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    // Back in the parent, exactly one report must remain from the child.
    auto stored = platform::CrashReporter::storedReports();
    ASSERT_EQ(stored.size(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(stored[0].c_str(), &st), 0);
    // The report file must be readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto report = platform::CrashReporter::readReport(stored[0]);
    ASSERT_TRUE(report);
    EXPECT_EQ((*report)["signal"], SIGABRT);
    EXPECT_FALSE((*report)["backtrace"].empty());

    server->on("/kscrash", [](const testsupport::ReceivedRequest&) { return testsupport::HttpsReply{200, "{}"}; });
    testsupport::LogCapture log;
    // The upload URL is built from the test server's host and the given key, and it is logged.
    VelmoraSDK::initBugHD(std::string("APPKEY1"));
    EXPECT_TRUE(log.contains("https://" + server->host() + "/kscrash?key=APPKEY1"));
    // Stored reports disappear only once the upload succeeded, so an empty list signals the end of
    // the upload.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return platform::CrashReporter::storedReports().empty(); }));
    auto sent = server->requests("/kscrash");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query.at("key"), "APPKEY1");
    // The reports travel as JSON text in the reports form field.
    auto reports = nlohmann::json::parse(sent[0].form.at("reports"));
    EXPECT_EQ(reports.at(0)["signal"], SIGABRT);
}

TEST_F(ConfigurationTest, ReportsStayWhenTheCollectorRefusesThem) {
    // Writes a report in the stored format directly, so no crash is needed to test a refused
    // upload.
    platform::Files::writeAtomically(platform::CrashReporter::reportsDirectory() + "/crash-1-2.txt",
                                     "signal 11\ntime 1\npid 2\nbacktrace\nframe\n", 0600);
    server->on("/kscrash", [](const testsupport::ReceivedRequest&) { return testsupport::HttpsReply{503, ""}; });
    VelmoraSDK::initBugHD(std::string("K"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server->requestCount() == 1; }));
    // Extra time in which a report removed by mistake would show up as a missing file.
    platform::RunLoop::runFor(0.1);
    EXPECT_EQ(platform::CrashReporter::storedReports().size(), 1u);
}

}  // namespace
