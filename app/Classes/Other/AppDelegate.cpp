/*
 * The application delegate. At launch it starts crash reporting, the window and a navigation
 * controller rooted at the login scene, and it configures the server API with the keys and server
 * chosen from the bundle. It then listens for "countdown" and "pause" notifications, which start
 * and stop a one-second timer that stores the elapsed seconds under "timeValuejian". Entering the
 * foreground and becoming active are re-posted as "refreshView" and "becomeActive".
 */
#include "app/Classes/Other/AppDelegate.h"

#include "app/Classes/Login/LHLoginStoryboard.h"
#include "app/Classes/Other/LHAppKeySet.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "app/Classes/Other/NSBundle+LH.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "sdk/API/VLAPI.h"
#include "sdk/API/VelmoraSDK.h"

namespace {

// Accepts a number or a numeric string; anything else, including the null stored for a missing
// key, gives 0.
long long integerValue(const nlohmann::json& value) {
    if (value.is_number()) return value.get<long long>();
    if (value.is_string()) return platform::textIntegerValue(value.get<std::string>());
    return 0;
}

}  // namespace

AppDelegate::~AppDelegate() {
    if (timer) timer->invalidate();
}

bool AppDelegate::didFinishLaunching(const std::shared_ptr<platform::Application>&, const nlohmann::json&) {
    VelmoraSDK::initBugHD(LHAppKeySet::crashReportKey());

    window = std::make_shared<platform::Window>(platform::Screen::mainScreen().bounds());
    window->makeKeyAndVisible();

    LHLoginStoryboard::registerScenes();
    auto storyboard = platform::Storyboard::storyboardWithName("Login");
    // When the "Login" storyboard cannot be found, the navigation controller is built with a null
    // root.
    auto login = storyboard ? storyboard->instantiateViewControllerWithIdentifier("loginVC") : nullptr;
    auto navigation = std::make_shared<LHNavigationController>(login);

    auto keys = LHAppKeySet::forCompany(LH::infoString("Company"));
    // The formal server is used unless the short version string marks a test version.
    bool formal = !LHAppKeySet::isTestVersion(LH::infoString("CFBundleShortVersionString"));
    VLAPI::initWithIsFormalServer(formal, kCompanyID, keys.debugKey, keys.debugSecret, keys.releaseKey,
                                  keys.releaseSecret);
    // The language is set only for Chinese; otherwise the API's own default is left in place.
    if (getCurrentLanguage()) VLAPI::setLanguage("zh-CN");

    countDownArray.clear();
    window->setRootViewController(navigation);
    // Blocks this thread for two seconds, after the root controller is already set.
    platform::Clock::sleepFor(2.0);

    // The observers capture a weak pointer so they do not keep the delegate alive. weak_from_this
    // is empty unless the delegate is owned by a shared_ptr.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto center = platform::NotificationCenter::defaultCenter();
    observers_.push_back(center->addObserver("countdown", [weak](const platform::Notification& n) {
        if (auto self = weak.lock()) self->countdownstart(n);
    }));
    observers_.push_back(center->addObserver("pause", [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->pause();
    }));
    return true;
}

void AppDelegate::willEnterForeground(const std::shared_ptr<platform::Application>&) {
    platform::NotificationCenter::defaultCenter()->post("refreshView");
}

void AppDelegate::didBecomeActive(const std::shared_ptr<platform::Application>&) {
    platform::NotificationCenter::defaultCenter()->post("becomeActive");
}

void AppDelegate::countdownstart(const platform::Notification&) {
    // Each start counts again from 0.
    timeValue = 0;
    // The target is read once and carried as the timer's userInfo; a missing key becomes null,
    // which integerValue reads as 0.
    auto target = platform::UserDefaults::standard().objectForKey("countdownValue").value_or(nullptr);
    // Any running timer is stopped first, so only one countdown ticks at a time.
    if (timer) timer->invalidate();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    timer = platform::Timer::scheduled(
        1.0, true,
        [weak](const std::shared_ptr<platform::Timer>& t) {
            if (auto self = weak.lock()) self->coutdown(t);
        },
        target);
}

void AppDelegate::coutdown(const std::shared_ptr<platform::Timer>& firing) {
    timeValue += 1;
    // With a target of 60, the 60th tick invalidates the timer and still falls through to store
    // "60".
    if (timeValue == integerValue(firing->userInfo())) {
        firing->invalidate();
        platform::Log::writef("%d", timeValue);
    }
    // Written on every tick, including the last one.
    platform::UserDefaults::standard().setString("timeValuejian", std::to_string(timeValue));
}

void AppDelegate::pause() {
    platform::Log::write("zouma");
    if (timer) timer->invalidate();
    timer.reset();
    auto& defaults = platform::UserDefaults::standard();
    // Both keys go back to "0", so a later reader sees no countdown and no elapsed time.
    defaults.setString("timeValuejian", "0");
    defaults.setString("countdownValue", "0");
}

bool AppDelegate::getCurrentLanguage() const {
    auto languages = platform::Locale::preferredLanguages();
    // Only the first preferred language is checked: "zh-Hans" gives true, while "en" or an empty
    // list gives false.
    return !languages.empty() && languages.front().starts_with("zh");
}

std::shared_ptr<AppDelegate> AppDelegate::globalDelegate() {
    // Null when the application's delegate is not an AppDelegate.
    return std::dynamic_pointer_cast<AppDelegate>(platform::Application::shared()->delegate());
}
