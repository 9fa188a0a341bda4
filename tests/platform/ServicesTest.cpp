// The system services behind their replaceable interfaces, and the application life cycle.
#include <sys/stat.h>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/Application.h"
#include "platform/CaptiveNetwork.h"
#include "platform/Clock.h"
#include "platform/DeviceIdentity.h"
#include "platform/Files.h"
#include "platform/LocationManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/Queue.h"
#include "platform/Reachability.h"
#include "platform/RunLoop.h"
#include "tests/support/TestSupport.h"

using namespace platform;

// The fixture for the service tests. Each test replaces or resets the providers it uses.
class ServicesTest : public testsupport::PlatformTest {};

TEST_F(ServicesTest, VendorIdentifierIsAnUpperCaseUuidKeptAcrossRestarts) {
    auto id = DeviceIdentity::current()->identifierForVendor();
    // 36 characters is the hyphenated text form of a UUID, and a '4' at index 14 marks a version 4
    // UUID.
    ASSERT_EQ(id.size(), 36u);
    // The cast to unsigned char avoids passing a negative value to std::islower, which is
    // undefined.
    for (char c : id) EXPECT_FALSE(std::islower(static_cast<unsigned char>(c))) << id;
    EXPECT_EQ(id[14], '4');
    // Passing nullptr drops the current identity, so the next current() builds a system one. That
    // one must read the identifier stored earlier instead of making a new one.
    DeviceIdentity::setCurrent(nullptr);  // a fresh system identity reads the stored one
    EXPECT_EQ(DeviceIdentity::current()->identifierForVendor(), id);
    struct stat st {};
    ASSERT_EQ(::stat((Paths::library() + "/identifierForVendor").c_str(), &st), 0);
    // The stored identifier file must be readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(DeviceIdentity::current()->machine().empty());
    EXPECT_FALSE(DeviceIdentity::current()->systemVersion().empty());
}

TEST_F(ServicesTest, WifiNameFromTheSettingOrTheReplacedProvider) {
    ::setenv("VELMORA_TEST_WIFI_SSID", "HomeNet", 1);
    // nullptr restores the system provider, which takes the SSID from the environment setting.
    CaptiveNetwork::setProvider(nullptr);
    auto names = CaptiveNetwork::supportedInterfaces();
    // The system provider reports one interface, and that interface's network info carries the
    // SSID under the key "SSID".
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(CaptiveNetwork::currentNetworkInfo(names[0])->at("SSID"), "HomeNet");
    ::setenv("VELMORA_TEST_WIFI_SSID", "", 1);
    EXPECT_FALSE(CaptiveNetwork::currentNetworkInfo(names[0])) << "set and empty: no Wi-Fi joined";
    ::unsetenv("VELMORA_TEST_WIFI_SSID");

    // A replaced provider takes over from the environment, and setSSID with nullopt makes it
    // report no network.
    auto fake = std::make_shared<FakeCaptiveNetwork>("TOLVANE_1234");
    CaptiveNetwork::setProvider(fake);
    EXPECT_EQ(CaptiveNetwork::currentNetworkInfo("en0")->at("SSID"), "TOLVANE_1234");
    fake->setSSID(std::nullopt);
    EXPECT_FALSE(CaptiveNetwork::currentNetworkInfo("en0"));
}

// When the file setting is present, the file is read on every query and wins over the plain SSID
// setting, whose value must never show.
TEST_F(ServicesTest, WifiNameFromAFileThatChangesWhileTheProgramRuns) {
    testsupport::TempDir dir;
    std::string file = dir.path() + "/wifi";
    ::setenv("VELMORA_TEST_WIFI_SSID", "Ignored", 1);
    ::setenv("VELMORA_TEST_WIFI_SSID_FILE", file.c_str(), 1);
    CaptiveNetwork::setProvider(nullptr);
    auto joined = [] {
        auto names = CaptiveNetwork::supportedInterfaces();
        auto info = names.empty() ? std::nullopt : CaptiveNetwork::currentNetworkInfo(names[0]);
        return info ? std::optional<std::string>(info->at("SSID")) : std::nullopt;
    };
    struct Case {
        std::optional<std::string> content;
        std::optional<std::string> joined;
    };
    // Cases: no file, or an empty first line, gives no network. Otherwise the first line is taken
    // with its \n or \r\n ending removed, anything after it is ignored, and non-ASCII names pass
    // through.
    for (const auto& c : std::vector<Case>{{std::nullopt, std::nullopt},
                                           {"HomeNet\n", "HomeNet"},
                                           {"TOLVANE_B2\r\nsecond line", "TOLVANE_B2"},
                                           {"家里的网络", "家里的网络"},
                                           {"", std::nullopt},
                                           {"\n", std::nullopt}}) {
        if (c.content) {
            // Each case rewrites the file in place, so the provider must read it anew rather than
            // remember an earlier answer.
            ASSERT_TRUE(platform::Files::writeAtomically(file, *c.content));
        } else {
            std::filesystem::remove(file);
        }
        // value_or gives the missing-file case a label in failure output.
        EXPECT_EQ(joined(), c.joined) << c.content.value_or("(no file)");
    }
    ::unsetenv("VELMORA_TEST_WIFI_SSID_FILE");
    ::unsetenv("VELMORA_TEST_WIFI_SSID");
}

TEST_F(ServicesTest, ReachabilityReportsTheFirstStateThenEachChangeOnTheMainQueue) {
    auto fake = std::make_shared<FakeReachability>(ReachabilityStatus::NotReachable, DataNetworkType::None);
    Reachability::setProvider(fake);
    std::vector<ReachabilityStatus> reports;
    bool offMain = false;
    // The callback gets one report for the status at start and then one for each change. Reports
    // are delivered on the main queue, which runs only while the test pumps.
    auto id = Reachability::startMonitoring([&](ReachabilityStatus s) {
        offMain |= !isMainThread();
        reports.push_back(s);
    });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return reports.size() == 1; }));
    // The change is made on another thread, yet offMain checks that the report still reaches the
    // main thread.
    std::thread([&] { fake->set(ReachabilityStatus::ViaWiFi, DataNetworkType::WiFi); }).join();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return reports.size() == 2; }));
    EXPECT_EQ(reports,
              (std::vector<ReachabilityStatus>{ReachabilityStatus::NotReachable, ReachabilityStatus::ViaWiFi}));
    EXPECT_FALSE(offMain);
    // dataNetworkType reads the type the provider currently holds.
    EXPECT_EQ(Reachability::dataNetworkType(), DataNetworkType::WiFi);

    // Changes that come faster than the main queue runs are each reported with their own status.
    fake->set(ReachabilityStatus::NotReachable, DataNetworkType::None);
    // Both changes are made before any pump, yet two reports arrive, each carrying its own status
    // rather than only the latest.
    fake->set(ReachabilityStatus::ViaWWAN, DataNetworkType::G4);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return reports.size() == 4; }));
    EXPECT_EQ(reports[2], ReachabilityStatus::NotReachable);
    EXPECT_EQ(reports[3], ReachabilityStatus::ViaWWAN);

    // After stopMonitoring with the returned id, a later change gives no report even after 50 ms
    // of run loop time.
    Reachability::stopMonitoring(id);
    fake->set(ReachabilityStatus::NotReachable, DataNetworkType::None);
    RunLoop::runFor(0.05);
    EXPECT_EQ(reports.size(), 4u);
}

TEST_F(ServicesTest, SystemReachabilityAnswersWithoutMonitoring) {
    // With the system provider, status answers directly without startMonitoring, and only ViaWiFi
    // or NotReachable are accepted.
    Reachability::setProvider(nullptr);
    auto s = Reachability::status();
    EXPECT_TRUE(s == ReachabilityStatus::ViaWiFi || s == ReachabilityStatus::NotReachable);
}

namespace {
// This delegate keeps every fix and stops updates after the first batch, so each
// startUpdatingLocation produces one delivery.
struct RecordingDelegate : LocationManagerDelegate {
    std::vector<Location> fixes;
    void locationManagerDidUpdateLocations(const std::shared_ptr<LocationManager>& m,
                                           const std::vector<Location>& l) override {
        fixes.insert(fixes.end(), l.begin(), l.end());
        m->stopUpdatingLocation();
    }
};
}  // namespace

// nullptr selects the source that reads the location setting as "latitude,longitude" and the
// locality setting used by reverse geocoding.
TEST_F(ServicesTest, LocationFromTheSettingAndNoneWhenUnset) {
    LocationManager::setSource(nullptr);
    ::setenv("VELMORA_TEST_LOCATION", "31.230416,121.473701", 1);
    ::setenv("VELMORA_TEST_LOCALITY", "Shanghai", 1);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto manager = LocationManager::make();
    manager->delegate = delegate;
    manager->startUpdatingLocation();
    // Fixes are delivered through the main run loop, so the test pumps until one arrives.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !delegate->fixes.empty(); }));
    EXPECT_NEAR(delegate->fixes[0].latitude, 31.230416, 1e-9);
    std::vector<Placemark> places;
    // Reverse geocoding reports asynchronously, and the second callback argument is ignored here.
    Geocoder::reverseGeocodeLocation(delegate->fixes[0],
                                     [&](const std::vector<Placemark>& p, const auto&) { places = p; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !places.empty(); }));
    EXPECT_EQ(places[0].locality, "Shanghai");

    // Empty text, a word, a latitude beyond 90 and a lone number each give no fix. drain runs
    // whatever the start posted, so an empty list afterwards means nothing was delivered.
    for (const char* bad : {"", "north", "91,0", "12.5"}) {
        ::setenv("VELMORA_TEST_LOCATION", bad, 1);
        delegate->fixes.clear();
        manager->startUpdatingLocation();
        RunLoop::drain();
        EXPECT_TRUE(delegate->fixes.empty()) << "'" << bad << "' gives no fix";
    }
    ::unsetenv("VELMORA_TEST_LOCATION");
}

namespace {
// This delegate records each life-cycle call in the caller's vector, which must outlive it.
struct LifecycleDelegate : ApplicationDelegate {
    std::vector<std::string>* calls;
    explicit LifecycleDelegate(std::vector<std::string>* c) : calls(c) {}
    bool didFinishLaunching(const std::shared_ptr<Application>&, const nlohmann::json&) override {
        calls->push_back("launch");
        // Returning true reports that launching succeeded.
        return true;
    }
    void willResignActive(const std::shared_ptr<Application>&) override { calls->push_back("resign"); }
    void didEnterBackground(const std::shared_ptr<Application>&) override { calls->push_back("background"); }
    void willEnterForeground(const std::shared_ptr<Application>&) override { calls->push_back("foreground"); }
    void didBecomeActive(const std::shared_ptr<Application>&) override { calls->push_back("active"); }
};
}  // namespace

TEST_F(ServicesTest, LifeCycleCallsTheDelegateThenPostsTheNotification) {
    std::vector<std::string> calls;
    auto app = Application::shared();
    app->setDelegate(std::make_shared<LifecycleDelegate>(&calls));
    auto token = NotificationCenter::defaultCenter()->addObserver(
        ApplicationNotification::WillEnterForeground, [&](const Notification&) { calls.push_back("note:foreground"); });
    // The expected sequence: finishLaunching calls launch and then active. enterBackground goes
    // through resign to background. enterForeground calls the delegate first, then posts the
    // notification, then makes the app active again.
    app->finishLaunching();
    app->enterBackground();
    EXPECT_EQ(app->state(), ApplicationState::Background);
    app->enterForeground();
    EXPECT_EQ(app->state(), ApplicationState::Active);
    EXPECT_EQ(calls, (std::vector<std::string>{"launch", "active", "resign", "background", "foreground",
                                               "note:foreground", "active"}));
    // Clearing the delegate stops the shared application from holding on to a vector that belongs
    // to this test.
    app->setDelegate(nullptr);
}
