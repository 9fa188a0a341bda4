// The app-store version check: the lookup it sends, when it offers an update, the alert it shows
// and what its second button opens; against the test HTTPS server for replies of every shape, and
// against the local cloud's store lookup as a person running the program meets it.
#include "platform/Locale.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ViewController.h"
#include "sdk/API/VLAPI.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Tool/VLVersionCheck.h"
#include "tests/support/LocalCloudPeers.h"
#include "tests/support/ScreenHarness.h"
#include "tests/support/TestHttpsServer.h"

namespace {

// The lookup sends this as its bundleId query, and the stored reply carries the same value in its
// result.
const char* kBundleId = "com.tolvane.aircleaner";  // the program's bundle, which the tests run with

// A store reply with one result: bundle, version, release notes and the store page, https by
// default.
nlohmann::json storeReply(const std::string& version, const std::string& page = "https://store.example/app/42") {
    return {{"resultCount", 1},
            {"results",
             {{{"bundleId", kBundleId},
               {"version", version},
               {"releaseNotes", "Quieter night mode."},
               {"trackViewUrl", page}}}}};
}

class VersionCheckTest : public testsupport::ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        // Store host and CA file are read from the environment, so the check goes to this server
        // and trusts its certificate.
        server = std::make_unique<testsupport::TestHttpsServer>();
        ::setenv("VELMORA_APPSTORE_HOST", server->host().c_str(), 1);
        ::setenv("VELMORA_CA_FILE", server->caFile().c_str(), 1);
        show(std::make_shared<platform::ViewController>());
        // Choosing the server starts a check of its own; these tests start theirs by hand. The
        // configuration's first use wires that check, so it is used before the check is taken out.
        auto manager = VLAPIManager::shareAPIManager();
        VLAPIManager::installVersionCheck(nullptr);
        // The check only runs against the production server, as
        // TheTestServerAsksNothingAndAnswersNothing shows.
        manager->setIsConnectFormalServer(true);
    }
    void TearDown() override {
        // The server stops before the harness tears down, and is released only after that.
        if (server) server->stop();
        ScreenHarness::TearDown();
        server.reset();
    }

    // Runs the check; the result it reports, or none when it reported nothing.
    std::optional<bool> check(double wait = 10.0) {
        // Shared, so that a report arriving after the wait has run out still writes into live
        // storage.
        auto outcome = std::make_shared<std::optional<bool>>();
        VLVersionCheck::checkAppVersionAndShowAlertViewResult([outcome](bool shown) { *outcome = shown; });
        // Runs the loop until a result comes in or the wait runs out; nothing reported leaves the
        // result empty.
        testsupport::pumpUntil([&] { return outcome->has_value(); }, wait);
        return *outcome;
    }

    std::unique_ptr<testsupport::TestHttpsServer> server;
};

TEST(VersionOrder, DigitRunsCompareAsNumbers) {
    // Digit runs compare as numbers ("1.10" above "1.9", "1.02" equal to "1.2", a 20-digit run
    // without overflow); more parts rank higher ("1.2.0" above "1.2"); empty ranks lowest; letters
    // compare by character; a "_T" suffix ranks higher.
    const std::vector<std::tuple<const char*, const char*, int>> cases = {
        {"1.10", "1.9", 1},      {"1.9", "1.10", -1}, {"1.2", "1.2.0", -1}, {"1.2.0", "1.2", 1},
        {"1.0.3", "1.0.3", 0},   {"1.02", "1.2", 0},  {"2.0", "10.0", -1},  {"1.0.3", "1.1", -1},
        {"", "1.0", -1},         {"1.0", "", 1},      {"1.0a", "1.0b", -1}, {"99999999999999999999.1", "9.1", 1},
        {"1.0.3_T", "1.0.3", 1},
    };
    for (const auto& [a, b, order] : cases) EXPECT_EQ(VLVersionCheck::compareVersions(a, b), order) << a << " " << b;
}

TEST_F(VersionCheckTest, ANewerVersionShowsTheAlertAndRecordsIt) {
    server->onJSON("/lookup", storeReply("1.10"));
    // "1.10" is newer than the 1.0.3 the tests run with, so the alert is shown and true is
    // reported.
    EXPECT_EQ(check(), true);
    auto sent = server->requests("/lookup");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].query.at("bundleId"), kBundleId);
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Update available");
    EXPECT_EQ(shown->message, "Quieter night mode.");
    EXPECT_EQ(shown->buttons, (std::vector<std::string>{"Not now", "Update now"}));
    // The check leaves a record under this key: isForce false and a 20-character lastCheckData.
    auto record = platform::UserDefaults::standard().dictionaryForKey("VersionCheckDictionary");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->at("isForce"), false);
    EXPECT_EQ(record->at("lastCheckData").get<std::string>().size(), 20u) << record->dump();
    snapshot("version-check-alert");

    // "Update now" opens the result's trackViewUrl and closes the alert.
    ASSERT_TRUE(tapAlertButton("Update now"));
    EXPECT_EQ(urlOpener->opened(), std::vector<std::string>{"https://store.example/app/42"});
    EXPECT_FALSE(alert()) << "the alert closes";
}

TEST_F(VersionCheckTest, NotNowOpensNothing) {
    server->onJSON("/lookup", storeReply("2.0"));
    ASSERT_EQ(check(), true);
    ASSERT_TRUE(tapAlertButton("Not now"));
    EXPECT_FALSE(alert());
    EXPECT_TRUE(urlOpener->opened().empty());
}

TEST_F(VersionCheckTest, OnlyAnHttpsStorePageIsOpened) {
    const std::vector<std::pair<std::string, bool>> pages = {
        {"https://store.example/a", true},
        {"HTTPS://store.example/b", true},
        {"http://store.example/c", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-help", false},
        {"https://", false},
        {"", false},
    };
    // The opener keeps every page it has opened, so the expected count grows over the loop rather
    // than resetting.
    size_t opened = 0;
    for (const auto& [page, opens] : pages) {
        server->onJSON("/lookup", storeReply("9.0", page));
        ASSERT_EQ(check(), true) << page;
        ASSERT_TRUE(tapAlertButton("Update now")) << page;
        if (opens) ++opened;
        ASSERT_EQ(urlOpener->opened().size(), opened) << page;
        if (opens) {
            EXPECT_EQ(urlOpener->opened().back(), page);
        }
    }
}

TEST_F(VersionCheckTest, NoUpdateIsOfferedForThese) {
    // Each reply must report false, show no alert and, as the last check shows, write no record.
    const std::vector<std::pair<const char*, std::string>> replies = {
        {"the same version", storeReply("1.0.3").dump()},
        {"an older version", storeReply("1.0.2").dump()},
        {"no results", R"({"resultCount":0,"results":[]})"},
        {"results that are no list", R"({"results":{"bundleId":"x","version":"9"}})"},
        {"a result without bundleId", R"({"results":[{"version":"9.0","trackViewUrl":"https://s/"}]})"},
        {"a result that is no object", R"({"results":["9.0"]})"},
        {"a version that is no text", R"({"results":[{"bundleId":"x","version":9}]})"},
        {"no JSON", "<html>maintenance</html>"},
        {"a JSON fragment", "\"9.0\""},
        // A newer version whose first result nests without end: refused whole, never copied.
        {"a first result nested 500,000 levels",
         R"({"results":[{"bundleId":"com.tolvane.aircleaner","version":"9.0","x":)" + testsupport::nestedJSON(500000) +
             "}]}"},
    };
    for (const auto& [name, body] : replies) {
        server->on("/lookup", [body](const testsupport::ReceivedRequest&) {
            return testsupport::HttpsReply{200, body, "application/json"};
        });
        EXPECT_EQ(check(), false) << name;
        EXPECT_FALSE(alert()) << name;
    }
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("VersionCheckDictionary"));
}

TEST_F(VersionCheckTest, AStoreOutOfReachIsNoUpdate) {
    ::setenv("VELMORA_APPSTORE_HOST", ("127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort())).c_str(), 1);
    EXPECT_EQ(check(), false);
    server->on("/lookup", [](const testsupport::ReceivedRequest&) {
        return testsupport::HttpsReply{503, "busy", "text/plain"};
    });
    ::setenv("VELMORA_APPSTORE_HOST", server->host().c_str(), 1);
    EXPECT_EQ(check(), false);
    EXPECT_FALSE(alert());
}

TEST_F(VersionCheckTest, TheTestServerAsksNothingAndAnswersNothing) {
    server->onJSON("/lookup", storeReply("9.0"));
    VLAPIManager::shareAPIManager()->setIsConnectFormalServer(false);
    // Only 0.3 seconds are waited, since off the production server the block is never called and
    // no request is made.
    EXPECT_EQ(check(0.3), std::nullopt) << "the block is not called";
    EXPECT_EQ(server->requestCount(), 0u);
}

TEST_F(VersionCheckTest, NoScreenToShowItOnShowsNothing) {
    server->onJSON("/lookup", storeReply("9.0"));
    // With no root controller there is nothing to show the alert on, so false is reported.
    window()->setRootViewController(nullptr);
    EXPECT_EQ(check(), false) << "no root controller";
    auto root = std::make_shared<platform::ViewController>();
    show(root);
    auto other = std::make_shared<platform::ViewController>();
    // When the root already presents a screen, the check reports false and leaves that screen in
    // place.
    root->presentViewController(other, false, nullptr);
    EXPECT_EQ(check(), false) << "the root already presents a screen";
    EXPECT_EQ(root->presentedViewController(), other);
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("VersionCheckDictionary"));
}

// SetUp took out the wired check; start-up on the production server wires it again and, on
// choosing that server, runs it.
TEST_F(VersionCheckTest, ChoosingTheProductionServerStartsTheCheck) {
    server->onJSON("/lookup", storeReply("9.0"));
    VLAPIManager::shareAPIManager()->setIsConnectFormalServer(false);
    // The SDK's start-up on the production server: it wires the check, then chooses that server.
    VLAPI::initWithIsFormalServer(true, std::string("105B"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  false);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return alert().has_value(); }));
    EXPECT_EQ(server->requests("/lookup").size(), 1u);
}

TEST_F(VersionCheckTest, TheSDKsOwnTextsFollowTheLanguage) {
    // English is the default; with Chinese preferred the key itself is the text, and an unknown
    // key comes back unchanged.
    EXPECT_EQ(VLVersionCheck::localizedStringForKey("立即更新"), "Update now");
    platform::Locale::setPreferredLanguages({"zh-Hans-CN"});
    EXPECT_EQ(VLVersionCheck::localizedStringForKey("立即更新"), "立即更新");
    EXPECT_EQ(VLVersionCheck::localizedStringForKey("no such key"), "no such key");
}

// No key window at all: nothing to show on, nothing crashes.
class VersionCheckWithoutWindowTest : public testsupport::PlatformTest {};

TEST_F(VersionCheckWithoutWindowTest, NothingIsShown) {
    // Without a key window, showing the alert reports false and records nothing.
    EXPECT_FALSE(VLVersionCheck::showAlertWith(storeReply("9.0")["results"][0], false));
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("VersionCheckDictionary"));
}

// The local cloud's lookup, as the program meets it in production mode.
class LocalStoreTest : public VersionCheckTest {
protected:
    // Starts the local cloud with its test endpoints and, when given, a published store version;
    // an empty text leaves the flag out, so nothing is published.
    void startCloud(const std::string& published) {
        std::vector<std::string> args = {"--test-endpoints", "1"};
        if (!published.empty()) args.insert(args.end(), {"--store-version", published});
        peers = std::make_unique<localcloudtest::Peers>();
        peers->startCloud(args);
        ::setenv("VELMORA_APPSTORE_HOST", ("127.0.0.1:" + std::to_string(peers->cloudPort())).c_str(), 1);
        ::setenv("VELMORA_CA_FILE", peers->caFile().c_str(), 1);
    }
    std::unique_ptr<localcloudtest::Peers> peers;
};

TEST_F(LocalStoreTest, ANewerPublishedVersionIsOffered) {
    startCloud("1.1.0");
    EXPECT_EQ(check(), true);
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Update available");
    EXPECT_EQ(shown->buttons, (std::vector<std::string>{"Not now", "Update now"}));
    ASSERT_TRUE(tapAlertButton("Update now"));
    ASSERT_EQ(urlOpener->opened().size(), 1u);
    // The local cloud's store page is https on the loopback port, under /store/ plus the bundle.
    EXPECT_EQ(urlOpener->opened()[0],
              "https://127.0.0.1:" + std::to_string(peers->cloudPort()) + "/store/com.tolvane.aircleaner");
}

TEST_F(LocalStoreTest, TheSameVersionIsNotOffered) {
    startCloud("1.0.3");
    EXPECT_EQ(check(), false);
    EXPECT_FALSE(alert());
}

TEST_F(LocalStoreTest, NothingPublishedOrTheStoreGoneIsNoUpdate) {
    startCloud("");
    EXPECT_EQ(check(), false);
    peers.reset();  // stops the cloud
    // Once the cloud is stopped the connection fails, which again counts as no update.
    EXPECT_EQ(check(), false) << "the store is gone";
    EXPECT_FALSE(alert());
}

}  // namespace
