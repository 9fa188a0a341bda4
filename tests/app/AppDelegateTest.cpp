// Start-up: crash reporting first, the window, the SDK set-up with the key set and server chosen
// from the bundle, the language step, the sign-in scene as root, the 2.0 s pause; the app-wide
// countdown; the foreground and active notifications.
#include <gtest/gtest.h>

#include "app/Classes/Login/LHLoginViewController.h"
#include "app/Classes/Other/AppDelegate.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "platform/Clock.h"
#include "platform/CrashReporter.h"
#include "platform/Locale.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Storyboard.h"
#include "sdk/Config/VLAPIManager.h"
#include "tests/app/AppScreenTest.h"

namespace {

using apptest::AppScreenTest;

// The launched delegate is kept, so tests can read its window, timer and timeValue afterwards.
class AppDelegateTest : public AppScreenTest {
protected:
    std::shared_ptr<AppDelegate> launchProgram() {
        delegate = std::make_shared<AppDelegate>();
        EXPECT_TRUE(launch(delegate));
        return delegate;
    }
    std::string defaultsText(const std::string& key) {
        // "(none)" marks a missing key, so an absent value and an empty string compare
        // differently.
        return platform::UserDefaults::standard().stringForKey(key).value_or("(none)");
    }
    std::shared_ptr<AppDelegate> delegate;
};

// Stands in for the sign-in scene and notes what was set up when its view loaded (the moment it
// became the root of a shown window).
class ProbeScene : public platform::ViewController {
public:
    // Takes its snapshot when the scene's view loads, that is when it becomes the shown root.
    // Tests can then tell what launch had set up by that moment.
    void viewDidLoad() override {
        auto manager = VLAPIManager::shareAPIManager();
        crashReporterInstalled = platform::CrashReporter::isInstalled();
        companyID = manager->companyID();
        debugKey = manager->debugKey();
        language = manager->language();
        countdownObservers = platform::NotificationCenter::defaultCenter()->observerCount("countdown");
        loadedAt = platform::Clock::now();
    }
    bool crashReporterInstalled = false;
    std::string companyID, debugKey, language;
    // 99 means the view never loaded, so the zero check cannot pass without a load.
    size_t countdownObservers = 99;
    double loadedAt = 0;
};

TEST_F(AppDelegateTest, LaunchRunsItsStepsInOrder) {
    // The crash reporter's first words: nothing of the window or the SDK set-up may exist yet.
    struct AtCrashStart {
        bool seen = false, windowExisted = true, sdkConfigured = true;
    } atCrash;
    // Cleared so that a non-empty company ID at the crash reporter's first log line means the SDK
    // was already set up.
    VLAPIManager::shareAPIManager()->setCompanyID("");
    auto previous = platform::Log::setSink([&](const std::string& line) {
        // Only the first matching line is recorded; later lines return early.
        if (line.find("/kscrash?key=5c1e0a9b3d7f2486e0b19c4a6d2f8e37") == std::string::npos || atCrash.seen) return;
        atCrash.seen = true;
        // More than one, so the harness's window that already exists before launch is not counted.
        atCrash.windowExisted = platform::Application::shared()->windows().size() > 1;
        atCrash.sdkConfigured = !VLAPIManager::shareAPIManager()->companyID().empty();
    });
    auto probe = std::make_shared<ProbeScene>();
    platform::Storyboard::registerScene("Login", "loginVC", [probe] { return probe; });
    double before = platform::Clock::now();

    launchProgram();
    // The previous sink is restored before any expectation can end the test with the capturing
    // lambda still installed.
    platform::Log::setSink(previous);

    EXPECT_TRUE(atCrash.seen);
    EXPECT_FALSE(atCrash.windowExisted);
    EXPECT_FALSE(atCrash.sdkConfigured);
    EXPECT_TRUE(probe->crashReporterInstalled);
    EXPECT_EQ(probe->companyID, "105B") << "the SDK is set up before the sign-in scene shows";
    EXPECT_EQ(probe->debugKey, "300715");
    EXPECT_EQ(probe->countdownObservers, 0u) << "the countdown is observed only after the pause";
    // The scene loaded within a second of the start, while launch as a whole took at least two
    // seconds; the pause comes after the scene is shown.
    EXPECT_LT(probe->loadedAt - before, 1.0);
    EXPECT_GE(platform::Clock::now() - before, 2.0 - 1e-9) << "the 2.0 s pause";

    ASSERT_TRUE(delegate->window);
    EXPECT_TRUE(delegate->window->isKeyWindow());
    auto navigation = std::dynamic_pointer_cast<LHNavigationController>(delegate->window->rootViewController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->viewControllers(), std::vector<std::shared_ptr<platform::ViewController>>{probe});
    EXPECT_EQ(platform::NotificationCenter::defaultCenter()->observerCount("countdown"), 1u);
    EXPECT_EQ(platform::NotificationCenter::defaultCenter()->observerCount("pause"), 1u);
    EXPECT_EQ(AppDelegate::globalDelegate(), delegate);
}

TEST_F(AppDelegateTest, TheProgramStartsOnTheSignInScreen) {
    launchProgram();
    auto stack = navigationStack();
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<LHLoginViewController>(stack[0]));
    EXPECT_TRUE(showsText("Sign in"));
    EXPECT_TRUE(showsText("Version：1.0.3"));
}

// A patch for the bundle's Info.json, with the keys and server choice it should produce.
struct CompanyCase {
    const char* name;
    nlohmann::json info;
    const char* debugKey;
    const char* releaseKey;
    bool production;
};

// Names the case in test listings.
void PrintTo(const CompanyCase& c, std::ostream* os) { *os << c.name; }

class KeySetLaunchTest : public AppDelegateTest, public ::testing::WithParamInterface<CompanyCase> {};

TEST_P(KeySetLaunchTest, CompanyAndVersionChooseTheKeysAndTheServer) {
    // merge_patch removes a key whose patch value is null, so the null cases launch without that
    // entry.
    useInfo(GetParam().info);
    launchProgram();
    auto manager = VLAPIManager::shareAPIManager();
    EXPECT_EQ(manager->debugKey(), GetParam().debugKey);
    EXPECT_EQ(manager->releaseKey(), GetParam().releaseKey);
    EXPECT_EQ(manager->isConnectFormalServer(), GetParam().production);
    EXPECT_EQ(manager->companyID(), "105B");
    const auto& info = GetParam().info;
    // The version is read from the patch; a case without a string version skips the label check.
    std::string version = info.contains("CFBundleShortVersionString") && info["CFBundleShortVersionString"].is_string()
                              ? info["CFBundleShortVersionString"].get<std::string>()
                              : "";
    if (version.empty()) return;
    EXPECT_TRUE(showsText("Version：" + version)) << version;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeySetLaunchTest,
    ::testing::Values(CompanyCase{"Fenlow", {{"Company", "Fenlow"}}, "300758", "300763", true},
                      CompanyCase{"LowerCaseFenlow", {{"Company", "fenlow"}}, "300715", "300722", true},
                      CompanyCase{"BrisaltOnTestServers",
                                  {{"Company", "Brisalt"}, {"CFBundleShortVersionString", "1.0.3_T"}},
                                  "300731",
                                  "300746",
                                  false},
                      CompanyCase{"NoCompanyT1",
                                  {{"Company", nullptr}, {"CFBundleShortVersionString", "1.0.3_T1"}},
                                  "300715",
                                  "300722",
                                  true},
                      CompanyCase{"NoVersion", {{"CFBundleShortVersionString", nullptr}}, "300715", "300722", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, KeysMayComeFromTheBundlesInfo) {
    // A release key from the bundle replaces only the release key; the debug key stays the
    // company's, and the crash report key shows up in the logged URL.
    useInfo({{"Company", "Fenlow"}, {"TolvaneFenlowAppKeyRelease", "111111"}, {"TolvaneCrashReportKey", "abc"}});
    testsupport::LogCapture log;
    launchProgram();
    EXPECT_EQ(VLAPIManager::shareAPIManager()->releaseKey(), "111111");
    EXPECT_EQ(VLAPIManager::shareAPIManager()->debugKey(), "300758");
    EXPECT_TRUE(log.contains("/kscrash?key=abc"));
}

TEST_F(AppDelegateTest, ChineseFirstSetsTheSdkLanguageAndOthersLeaveIt) {
    auto manager = VLAPIManager::shareAPIManager();
    manager->setLanguage("kept");
    // Chinese second in the list: getCurrentLanguage is false, and the SDK language keeps its
    // earlier value.
    platform::Locale::setPreferredLanguages({"en-GB", "zh-Hans-CN"});
    launchProgram();
    EXPECT_FALSE(delegate->getCurrentLanguage());
    EXPECT_EQ(manager->language(), "kept");

    platform::Locale::setPreferredLanguages({"zh-Hant-TW"});
    EXPECT_TRUE(delegate->getCurrentLanguage());
    // A second launch with Traditional Chinese first sets the SDK language to "zh-CN".
    auto second = std::make_shared<AppDelegate>();
    second->didFinishLaunching(platform::Application::shared(), nullptr);
    EXPECT_EQ(manager->language(), "zh-CN");
}

TEST_F(AppDelegateTest, CountdownCountsSecondsUntilPause) {
    launchProgram();
    auto center = platform::NotificationCenter::defaultCenter();
    center->post("countdown");
    advance(3.0);
    // Three seconds of countdown store "3".
    EXPECT_EQ(defaultsText("timeValuejian"), "3");
    EXPECT_EQ(delegate->timeValue, 3);
    testsupport::LogCapture log;
    // pause logs, resets both stored values to "0" and drops the timer. timeValue keeps its 3, and
    // later time changes nothing.
    center->post("pause");
    EXPECT_TRUE(log.contains("zouma"));
    EXPECT_EQ(defaultsText("timeValuejian"), "0");
    EXPECT_EQ(defaultsText("countdownValue"), "0");
    EXPECT_FALSE(delegate->timer);
    advance(5.0);
    EXPECT_EQ(defaultsText("timeValuejian"), "0");
    EXPECT_EQ(delegate->timeValue, 3);
}

TEST_F(AppDelegateTest, ASecondCountdownRestartsFromZeroWithOneTimer) {
    launchProgram();
    auto center = platform::NotificationCenter::defaultCenter();
    center->post("countdown");
    advance(5.0);
    auto first = delegate->timer;
    center->post("countdown");
    // A second countdown invalidates the first timer and counts from zero again, so two seconds
    // later the count is 2, not 7.
    EXPECT_FALSE(first->isValid());
    advance(2.0);
    EXPECT_EQ(delegate->timeValue, 2);
    EXPECT_EQ(defaultsText("timeValuejian"), "2");
}

TEST_F(AppDelegateTest, CountdownStopsAtAStoredTarget) {
    launchProgram();
    // A stored target of 2 stops the count at 2 although four seconds pass.
    platform::UserDefaults::standard().setString("countdownValue", "2");
    testsupport::LogCapture log;
    platform::NotificationCenter::defaultCenter()->post("countdown");
    advance(4.0);
    EXPECT_EQ(delegate->timeValue, 2);
    EXPECT_EQ(defaultsText("timeValuejian"), "2");
    EXPECT_TRUE(log.contains("2"));
}

TEST_F(AppDelegateTest, ForegroundAndActiveArePassedOnAsNotifications) {
    launchProgram();
    int refresh = 0, active = 0;
    auto center = platform::NotificationCenter::defaultCenter();
    auto a = center->addObserver("refreshView", [&](const platform::Notification&) { ++refresh; });
    auto b = center->addObserver("becomeActive", [&](const platform::Notification&) { ++active; });
    // One background-to-foreground round posts exactly one refreshView and one becomeActive.
    platform::Application::shared()->enterBackground();
    platform::Application::shared()->enterForeground();
    EXPECT_EQ(refresh, 1);
    EXPECT_EQ(active, 1);
}

}  // namespace
