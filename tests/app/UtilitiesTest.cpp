// The program's shared helpers: colours, images, texts, the message overlays, the navigation
// controller's push rule, the Wi-Fi name, the key sets and the dial-code table.
#include <gtest/gtest.h>

#include "app/Classes/Login/countryCode/LHAreaCode.h"
#include "app/Classes/Other/LHAppKeySet.h"
#include "app/Classes/Other/LHButton.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "app/Classes/Other/LHShowView.h"
#include "app/Classes/Other/LHTool.h"
#include "app/Classes/Other/MBProgressHUD+MJ.h"
#include "app/Classes/Other/MZButton.h"
#include "app/Classes/Other/NSDate+LH.h"
#include "app/Classes/Other/NSDictionary+DeepMutableCopy.h"
#include "app/Classes/Other/NSString+LH.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "app/Classes/Other/UIImage+LH.h"
#include "platform/CaptiveNetwork.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Snapshot.h"
#include "tests/support/ScreenHarness.h"

namespace {

using testsupport::ScreenHarness;

// Screen tests take the window, clock, taps and message overlay from the harness; the plain TEST
// cases need none of these.
class AppUtilitiesTest : public ScreenHarness {};

// Each component is divided by 255, so 127.5 gives 0.5. Alpha is always 1.
TEST(AppColorTest, ComponentsAreGivenFrom0To255) {
    auto c = LH::colorWithR(255, 0, 127.5);
    EXPECT_DOUBLE_EQ(c.red(), 1.0);
    EXPECT_DOUBLE_EQ(c.green(), 0.0);
    EXPECT_DOUBLE_EQ(c.blue(), 0.5);
    EXPECT_DOUBLE_EQ(c.alpha(), 1.0);
}

// Only the ends are trimmed, so the inner blank in "a b" stays. The escaped byte runs around the
// word count as blanks too, and text made only of blanks becomes empty.
TEST(AppTextTest, TrimRemovesBlanksAndNewlinesAtBothEnds) {
    EXPECT_EQ(LH::trimString("  ab\n"), "ab");
    EXPECT_EQ(LH::trimString("\t a b \r\n"), "a b");
    EXPECT_EQ(LH::trimString("\xE3\x80\x80密码\xC2\xA0"), "密码");
    EXPECT_EQ(LH::trimString(" \n "), "");
}

// The bounds 6 and 16 are inclusive: the 16-character text passes and the 17-character one fails.
// Text that is only digits, only letters, or contains a blank or hyphen fails, as does the
// 5-character "ab12c".
TEST(AppTextTest, PasswordRuleWantsLettersAndDigitsWithinTheBounds) {
    struct Case {
        const char* text;
        bool legal;
    };
    for (const auto& c : {Case{"abc123", true}, Case{"123456", false}, Case{"abcdef", false}, Case{"ab12c", false},
                          Case{"abc123abc123abc1", true}, Case{"abc123abc123abc12", false}, Case{"abc 123", false},
                          Case{"abc-123", false}}) {
        EXPECT_EQ(LH::judgePassWordLegalBetween(c.text, 6, 16), c.legal) << c.text;
    }
}

// The digest is written as 32 lower-case hexadecimal digits.
TEST(AppTextTest, Md5IsLowerCaseHex) { EXPECT_EQ(LH::MD5("abc"), "900150983cd24fb0d6963f7d28e17f72"); }

// Changing a nested object and a nested array in the copy must not reach the source. This shows
// the inner values are copied and not shared.
TEST(AppDeepCopyTest, InnerDictionaryChangesLeaveTheSourceAlone) {
    nlohmann::json source = {{"A", {{"inner", "x"}}}, {"B", {"Angola+244"}}};
    auto copy = DeepMutableCopy::mutableDeepCopy(source);
    copy["A"]["inner"] = "changed";
    copy["B"].push_back("Another+1");
    EXPECT_EQ(source["A"]["inner"], "x");
    EXPECT_EQ(source["B"].size(), 1u);
    EXPECT_EQ(copy["A"]["inner"], "changed");
}

// An existing name gives the same image as the platform's own lookup, and an unknown name gives
// none. The stretchable variant carries caps of 50 across and 25 down.
TEST_F(AppUtilitiesTest, ImageWithNamePrefersTheOs7DrawingAndFallsBack) {
    auto back = LH::imageWithName("APP-3-1");
    ASSERT_TRUE(back);
    EXPECT_EQ(back, platform::Image::imageNamed("APP-3-1"));
    EXPECT_FALSE(LH::imageWithName("no-such-image"));
    auto stretched = LH::resizedImageWithName("APP-01_05");
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->leftCapWidth(), 50);
    EXPECT_EQ(stretched->topCapHeight(), 25);
}

// The error overlay sits on the harness window and uses the error picture as its custom view. It
// is still there at 0.9 s and gone by 1.1 s.
TEST_F(AppUtilitiesTest, ShowErrorShowsOnTheLastWindowForOneSecondWithTheErrorIcon) {
    MJ::showError("Something");
    ASSERT_EQ(hudMessage(), "Something");
    auto hud = platform::ProgressHUD::HUDForView(window());
    ASSERT_TRUE(hud);
    auto icon = std::dynamic_pointer_cast<platform::ImageView>(hud->customView());
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->image(), platform::Image::imageNamed("MBProgressHUD.bundle/error.png"));
    // The equality above would also hold if both images were null, so this line checks that the
    // picture actually loaded.
    ASSERT_TRUE(icon->image());
    advance(0.9);
    EXPECT_EQ(hudMessage(), "Something");
    advance(0.2);
    EXPECT_EQ(hudMessage(), std::nullopt);
}

// A message overlay dims the background and outlasts 30 s. hideHUD leaves it in place; only hide
// on the returned overlay, followed by draining the run loop, removes it.
TEST_F(AppUtilitiesTest, ShowMessageStaysUntilItsOwnerHidesItAndHideHUDLeavesIt) {
    auto hud = MJ::showMessage("Waiting");
    ASSERT_TRUE(hud);
    EXPECT_TRUE(hud->dimBackground());
    advance(30);
    MJ::hideHUD();
    EXPECT_EQ(hudMessage(), "Waiting");
    hud->hide(true);
    platform::RunLoop::drain();
    EXPECT_EQ(hudMessage(), std::nullopt);
}

// The root gets no back item. Each pushed controller gets one with the "APP-3-1" picture and hides
// the bottom bar.
TEST_F(AppUtilitiesTest, NavigationPushAddsABackItemAboveTheRootOnly) {
    auto root = std::make_shared<platform::ViewController>();
    auto navigation = std::make_shared<LHNavigationController>(root);
    show(navigation);
    EXPECT_FALSE(root->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(navigation->childViewControllerForStatusBarStyle(), root);

    auto second = std::make_shared<platform::ViewController>();
    navigation->pushViewController(second, false);
    ASSERT_TRUE(second->navigationItem()->leftBarButtonItem());
    EXPECT_TRUE(second->hidesBottomBarWhenPushed());
    EXPECT_EQ(second->navigationItem()->leftBarButtonItem()->image(), LH::imageWithName("APP-3-1"));
    navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
    EXPECT_EQ(navigation->childViewControllerForStatusBarStyle(), second);
    EXPECT_EQ(navigation->preferredStatusBarStyle(), platform::StatusBarStyle::LightContent);

    // The back item of the topmost controller pops only that controller, leaving the root and the
    // second controller.
    navigation->viewControllers().back()->navigationItem()->leftBarButtonItem()->perform();
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController(), second);
}

TEST_F(AppUtilitiesTest, NavigationBarIsDarkWithWhiteTitles) {
    auto navigation = std::make_shared<LHNavigationController>(std::make_shared<platform::ViewController>());
    show(navigation);
    auto bar = navigation->navigationBar();
    // Only the red and blue parts of the bar tint are compared with the 24/31/33 colour. For the
    // white tint, green alone is checked.
    auto dark = LH::colorWithR(24, 31, 33);
    EXPECT_NEAR(bar->barTintColor().red(), dark.red(), 1e-9);
    EXPECT_NEAR(bar->barTintColor().blue(), dark.blue(), 1e-9);
    EXPECT_DOUBLE_EQ(bar->tintColor().green(), 1.0);
}

TEST_F(AppUtilitiesTest, SsidIsTheJoinedNetworkOrNone) {
    auto wifi = std::make_shared<platform::FakeCaptiveNetwork>(std::string("Home"));
    platform::CaptiveNetwork::setProvider(wifi);
    EXPECT_EQ(LHTool::SSID(), "Home");
    wifi->setSSID(std::nullopt);
    EXPECT_EQ(LHTool::SSID(), std::nullopt);
    EXPECT_EQ(LHTool::datetimestamps(), "eee");
    // Clears the fake provider so later tests do not inherit its network name.
    platform::CaptiveNetwork::setProvider(nullptr);
}

TEST_F(AppUtilitiesTest, MzButtonReportsTapsAndSwapsItsOwnImageAndTitle) {
    int taps = 0;
    // The button reports taps through its block. Its title and picture live in subviews found by
    // the tags below.
    auto button = MZButton::initImageTopWithFrame(
        {10, 100, 80, 110}, "Off", "On", platform::Color::blackColor(), "眼睛", "绿眼睛", platform::Color::whiteColor(),
        10, platform::Font::systemFontOfSize(14), [&](const std::shared_ptr<MZButton>&) { ++taps; });
    auto root = std::make_shared<platform::ViewController>();
    show(root);
    root->view()->addSubview(button);
    EXPECT_TRUE(tap(button));
    EXPECT_EQ(taps, 1);
    auto label = std::dynamic_pointer_cast<platform::Label>(button->viewWithTag(MZButton::kTitleTag));
    auto image = std::dynamic_pointer_cast<platform::ImageView>(button->viewWithTag(MZButton::kImageTag));
    ASSERT_TRUE(label && image);
    EXPECT_EQ(label->text(), "Off");
    // Selecting the button swaps to the second title and picture. The picture keeps a 60×60 frame
    // at 10,10 inside the 80-point-wide button.
    button->setSelected(true);
    EXPECT_EQ(label->text(), "On");
    EXPECT_EQ(image->image(), platform::Image::imageNamed("绿眼睛"));
    EXPECT_EQ(image->frame(), (platform::Rect{10, 10, 60, 60}));
}

TEST_F(AppUtilitiesTest, DatesCompareWithTheLocalCalendarDay) {
    using namespace std::chrono;
    auto now = platform::Clock::wallNow();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Noon of today in local time, with tm_isdst = -1 so mktime works out daylight saving.
    // Stepping a whole day from noon cannot cross two day boundaries even when a clock change adds
    // or removes an hour.
    tm.tm_hour = 12, tm.tm_min = 0, tm.tm_sec = 0, tm.tm_isdst = -1;
    auto noon = system_clock::from_time_t(std::mktime(&tm));
    EXPECT_TRUE(LH::isToday(noon));
    EXPECT_FALSE(LH::isYesterday(noon));
    EXPECT_TRUE(LH::isYesterday(noon - hours(24)));
    EXPECT_FALSE(LH::isYesterday(noon - hours(48)));
    EXPECT_FALSE(LH::isToday(noon - hours(24)));
    EXPECT_TRUE(LH::isThisYear(noon));
    // 400 days back always falls in an earlier year.
    EXPECT_FALSE(LH::isThisYear(noon - hours(24 * 400)));
    // 135 minutes before now is split into 2 hours and 15 minutes.
    auto delta = LH::delatWithNow(now - minutes(135));
    EXPECT_EQ(delta.hour, 2);
    EXPECT_EQ(delta.minute, 15);
}

TEST_F(AppUtilitiesTest, LhButtonPutsTheImageAboveTheTitle) {
    auto button = std::make_shared<LHButton>(platform::Rect{0, 0, 80, 100});
    // With a ratio of 0.7 on a 100-point-high button, the picture takes the top 70 points and the
    // title the remaining 30.
    button->imageRation = 0.7;
    button->setTitle("Fan", platform::ControlStateNormal);
    button->setImage(platform::Image::imageNamed("find_heater"), platform::ControlStateNormal);
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame(), (platform::Rect{0, 0, 80, 70}));
    EXPECT_NEAR(button->titleLabel()->frame().minY(), 70, 1e-9);
    EXPECT_NEAR(button->titleLabel()->frame().height(), 30, 1e-9);
    EXPECT_EQ(button->titleLabel()->textAlignment(), platform::TextAlignment::Center);
}

TEST_F(AppUtilitiesTest, ShowViewAsksToJoinTheDevicesNetwork) {
    auto view = std::make_shared<LHShowView>(platform::Rect{0, 0, 375, 667});
    auto root = std::make_shared<platform::ViewController>();
    show(root);
    root->view()->addSubview(view);
    EXPECT_TRUE(
        showsText("Open the phone's Wi-Fi settings and join the air cleaner's own network, then come back to "
                  "this screen."));
    auto image = std::dynamic_pointer_cast<platform::ImageView>(view->subviews().front());
    ASSERT_TRUE(image);
    // The 60-point picture is centred across the 375-point view ((375 − 60) / 2 = 157.5) and sits
    // 90 points down.
    EXPECT_EQ(image->frame(), (platform::Rect{157.5, 90, 60, 60}));
    EXPECT_TRUE(image->image());
}

// Titles measured to fit must be drawn whole in a picture at two pixels per point: a label exactly
// as wide as its measured text shows the same pixels as a wider one.
TEST_F(AppUtilitiesTest, TextMeasuredToFitIsDrawnWhole) {
    for (const char* text : {"Done", "Sign in", "Register", "Get code", "User Agreement", "登录"}) {
        auto font = platform::Font::systemFontOfSize(17);
        auto size = font.sizeOfText(text);
        auto exact = std::make_shared<platform::Label>(platform::Rect{0, 0, size.width, size.height});
        // The same text in a label 60 points wider gives the reference drawing, for comparison
        // with the exact-width label.
        auto roomy = std::make_shared<platform::Label>(platform::Rect{0, 0, size.width + 60, size.height});
        for (const auto& label : {exact, roomy}) {
            label->setFont(font);
            label->setText(std::string(text));
        }
        auto a = platform::Snapshot::ofView(exact), b = platform::Snapshot::ofView(roomy);
        int differing = 0;
        // Samples at 0.25 plus steps of 0.5 land on the centre of each pixel at two pixels per
        // point. Only the measured area is compared.
        for (double x = 0.25; x < size.width; x += 0.5) {
            for (double y = 0.25; y < size.height; y += 0.5) differing += a->colorAt({x, y}) != b->colorAt({x, y});
        }
        EXPECT_EQ(differing, 0) << text;
    }
}

TEST(AppKeySetTest, CompanyPicksItsSetExactlyAndDefaultsOtherwise) {
    struct Case {
        std::optional<std::string> company;
        const char* debugKey;
        const char* releaseSecret;
    };
    // Only the exact spelling of a company name picks its set. A name differing in case, an empty
    // name and no name all get the default set.
    for (const auto& c : {Case{"Brisalt", "300731", "2E9A4C71F05D4B83A6C9E1207D4F8B95"},
                          Case{"Fenlow", "300758", "61F8B2D04C9E4A7385D1E6B93A0C72F4"},
                          Case{"fenlow", "300715", "7D2B64E09A1C4F3587E2D60B1C93FA58"},
                          Case{"", "300715", "7D2B64E09A1C4F3587E2D60B1C93FA58"},
                          Case{std::nullopt, "300715", "7D2B64E09A1C4F3587E2D60B1C93FA58"}}) {
        auto set = LHAppKeySet::forCompany(c.company);
        EXPECT_EQ(set.debugKey, c.debugKey) << c.company.value_or("(none)");
        EXPECT_EQ(set.releaseSecret, c.releaseSecret) << c.company.value_or("(none)");
    }
    EXPECT_EQ(LHAppKeySet::crashReportKey(), "5cf73b44a9eca8e54a998f1d1cca4061");
}

// Environment settings replace the company's debug key and the crash-report key. The debug secret
// and the default set are left unchanged.
TEST(AppKeySetTest, KeysAndTheCrashKeyAreSettings) {
    ::setenv("TOLVANE_FENLOW_APP_KEY_DEBUG", "999999", 1);
    ::setenv("TOLVANE_CRASH_REPORT_KEY", "00000000000000000000000000000000", 1);
    EXPECT_EQ(LHAppKeySet::forCompany("Fenlow").debugKey, "999999");
    EXPECT_EQ(LHAppKeySet::forCompany("Fenlow").debugSecret, "9B28FB600F7578DE7327F5004A7568D9");
    EXPECT_EQ(LHAppKeySet::forCompany(std::nullopt).debugKey, "300715");
    EXPECT_EQ(LHAppKeySet::crashReportKey(), "00000000000000000000000000000000");
    ::unsetenv("TOLVANE_FENLOW_APP_KEY_DEBUG");
    ::unsetenv("TOLVANE_CRASH_REPORT_KEY");
}

// Only the exact ending "_T" counts. A trailing digit after it, no suffix, or no version at all
// each mean not a test version.
TEST(AppKeySetTest, OnlyAVersionEndingInUnderscoreTSelectsTheTestServers) {
    EXPECT_TRUE(LHAppKeySet::isTestVersion("1.0.3_T"));
    EXPECT_FALSE(LHAppKeySet::isTestVersion("1.0.3_T1"));
    EXPECT_FALSE(LHAppKeySet::isTestVersion("1.0.3"));
    EXPECT_FALSE(LHAppKeySet::isTestVersion(std::nullopt));
}

// The table holds 240 entries. A code it does not hold, and the empty string, both give no dial
// code.
TEST(AppAreaCodeTest, TableHoldsItsOwnValuesAndNothingElse) {
    EXPECT_EQ(LHAreaCode::table().size(), 240u);
    EXPECT_EQ(LHAreaCode::dialCodeForCountry("CY"), "537");
    EXPECT_EQ(LHAreaCode::dialCodeForCountry("KZ"), "77");
    EXPECT_EQ(LHAreaCode::dialCodeForCountry("IL"), "972");
    EXPECT_EQ(LHAreaCode::dialCodeForCountry("CN"), "86");
    EXPECT_EQ(LHAreaCode::dialCodeForCountry("XK"), std::nullopt);
    EXPECT_EQ(LHAreaCode::dialCodeForCountry(""), std::nullopt);
}

// The dial code comes from the region and the country name from the first preferred language. A
// region missing from the table gives no code but still has a name.
TEST(AppAreaCodeTest, LocalAreaComesFromTheRegionAndItsNameFromTheLanguage) {
    platform::Locale::setPreferredLanguages({"en-GB"});
    platform::Locale::setCurrentRegion("JP");
    auto local = LHAreaCode::localArea();
    EXPECT_EQ(local.areaCode, "81");
    EXPECT_EQ(local.countryName, "Japan");
    platform::Locale::setPreferredLanguages({"zh-Hans-CN"});
    EXPECT_EQ(LHAreaCode::localArea().countryName, "日本");
    platform::Locale::setCurrentRegion("XK");
    platform::Locale::setPreferredLanguages({"en-GB"});
    EXPECT_EQ(LHAreaCode::localArea().areaCode, std::nullopt);
    EXPECT_EQ(LHAreaCode::localArea().countryName, "Kosovo");
}

}  // namespace
