// The SDK's two views: the progress ring as drawn, and the diagnostics text behind a double tap.
#include <gtest/gtest.h>

#include "platform/Bundle.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/ui/ViewController.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Tool/VLTool.h"
#include "sdk/View/UIView+VLAppInfo.h"
#include "sdk/View/VLCircleProgress.h"
#include "tests/support/ScreenHarness.h"

namespace {

using platform::Color;
using platform::Point;

// Fixture over the screen harness. `show`, `snapshot`, `tap`, `alert` and `tapAlertButton` come
// from it, and `bundle` is a temporary directory that writeBundle makes the main bundle.
class SdkViewsTest : public testsupport::ScreenHarness {
protected:
    // Shows a fresh screen, then adds a 200-point ring at 50,100, so its centre is at 150,200.
    // Both lines are 8 points wide so neither one is wider. The background line is green and the
    // progress line red, so a snapshot's colour at a point tells which of the two is drawn there.
    std::shared_ptr<VLCircleProgress> showRing(double ratio) {
        auto vc = std::make_shared<platform::ViewController>();
        show(vc);
        auto ring = std::make_shared<VLCircleProgress>(platform::Rect{50, 100, 200, 200});
        ring->setBackLineWidth(8);
        ring->setProgressLineWidth(8);
        ring->setBackLineColor(Color(0, 1, 0));
        ring->setProgressLineColor(Color(1, 0, 0));
        ring->setRatio(ratio);
        vc->view()->addSubview(ring);
        return ring;
    }
    // The colour on the ring at `degrees` clockwise from 12 o'clock.
    std::optional<Color> onRing(const std::shared_ptr<VLCircleProgress>& ring, double degrees) {
        // Converts degrees to radians. Because y grows downward, subtracting the cosine puts 0
        // degrees straight above the centre, and adding the sine moves right as the angle grows,
        // so angles run clockwise: 90 degrees probes 150 + radius, 200.
        double a = degrees * M_PI / 180;
        Point p{150 + ring->radius() * std::sin(a), 200 - ring->radius() * std::cos(a)};
        return snapshot()->colorAt(p);
    }
    void writeBundle(const nlohmann::json& info) {
        // Each call replaces Info.json whole, so keys from an earlier call do not carry over; the
        // main bundle is then pointed at the directory.
        platform::Files::writeAtomically(bundle.path() + "/Info.json", info.dump());
        platform::Bundle::setMainBundlePath(bundle.path());
    }
    testsupport::TempDir bundle;
};

TEST_F(SdkViewsTest, TheRatioIsClampedAndTheRadiusLeavesRoomForTheWiderLine) {
    VLCircleProgress ring({0, 0, 200, 100});
    // Values below 0 are expected back as 0 and values above 1 as 1; those in between are kept as
    // given.
    const std::pair<double, double> ratios[] = {{-0.2, 0.0}, {0.0, 0.0}, {0.35, 0.35}, {1.0, 1.0}, {1.5, 1.0}};
    for (auto [given, kept] : ratios) {
        ring.setRatio(given);
        EXPECT_EQ(ring.ratio(), kept) << given;
    }
    ring.setBackLineWidth(6);
    ring.setProgressLineWidth(8);
    // Half the shorter side of the 200x100 frame is 50; less half the wider 8-point line, that
    // leaves the expected 46.
    EXPECT_EQ(ring.radius(), 46);
    // Defaults: 6-point lines, from 12 o'clock a full turn round, a 60-point blue label.
    VLCircleProgress fresh({0, 0, 100, 100});
    EXPECT_EQ(fresh.backLineWidth, 6.0);
    EXPECT_EQ(fresh.progressLineWidth, 6.0);
    EXPECT_EQ(fresh.startAngle, -M_PI / 2);
    EXPECT_EQ(fresh.endAngle, 3 * M_PI / 2);
    EXPECT_EQ(fresh.textLabel->font().pointSize(), 60);
    EXPECT_EQ(fresh.textLabel->textColor(), Color::blueColor());
    // The label's frame is checked only after layout has placed it.
    fresh.layoutIfNeeded();
    EXPECT_EQ(fresh.textLabel->frame(), (platform::Rect{10, 25, 80, 50}));
}

TEST_F(SdkViewsTest, TheProgressArcRunsClockwiseFromTwelveOverTheBackgroundRing) {
    struct Case {
        double ratio;
        std::vector<std::pair<double, Color>> probes;
    };
    const Color progress(1, 0, 0), background(0, 1, 0);
    // The arc is expected to cover the ratio times a full turn from 12 o'clock. At 0.3 it reaches
    // 108 degrees, so 90 is red and 135 green; at 0.5 it reaches 180, so 175 is red and 270 green.
    // Probes keep a few degrees away from the arc's ends.
    std::vector<Case> cases = {
        {0.0, {{5, background}, {90, background}, {270, background}}},
        {0.3, {{5, progress}, {90, progress}, {135, background}, {270, background}}},
        {0.5, {{90, progress}, {175, progress}, {270, background}}},
        {1.0, {{5, progress}, {180, progress}, {355, progress}}},
    };
    for (const auto& c : cases) {
        // Each case shows a new ring on its own freshly shown screen.
        auto ring = showRing(c.ratio);
        for (auto [degrees, colour] : c.probes) {
            EXPECT_EQ(onRing(ring, degrees), colour) << c.ratio << " at " << degrees;
        }
        // Inside the ring nothing is drawn.
        EXPECT_EQ(snapshot()->colorAt({150, 200 - ring->radius() + 20}), Color::whiteColor());
    }
}

TEST_F(SdkViewsTest, TheDiagnosticsListShowsTheBuildEntriesOnlyWhenPresent) {
    // Language, region, debug key and bundle keys are all set before appInfo() reads them, and the
    // expected language, region and App Key rows follow from these values.
    platform::Locale::setPreferredLanguages({"zh-Hans-CN"});
    platform::Locale::setCurrentRegion(std::string("CN"));
    VLAPIManager::shareAPIManager()->setDebugKey("300715");
    writeBundle({{"CFBundleName", "TolvaneAirCleaner"},
                 {"CFBundleShortVersionString", "1.0.3"},
                 {"CFBundleIdentifier", "com.tolvane.aircleaner"},
                 {"CFBundleVersion", "1"}});
    std::string text = VLAppInfo::appInfo();
    for (const std::string& line :
         {std::string("手机型号 : ") + VLTool::getDeviceModel() + "\n", std::string("语言 : zh-Hans-CN\n"),
          std::string("国家/地区 : zh_CN\n"), std::string("App Key : 300715\n"),
          std::string("App 名称 : TolvaneAirCleaner\n"), std::string("App 版本 : 1.0.3\n"),
          std::string("App Bundle ID : com.tolvane.aircleaner\n"), std::string("App Build : 1\n"),
          std::string("编译人员 : 非服务器编译\n")}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
    }
    // With no CommitId key in the bundle, the list has no commit row at all.
    EXPECT_EQ(text.find("CommitId"), std::string::npos);
    // rfind at position 0 checks that the text begins with the device-name row.
    EXPECT_EQ(text.rfind("设备名称 : ", 0), 0u) << "the rows come in their order";

    // This bundle holds only the two build keys and replaces the earlier Info.json.
    writeBundle({{"CommitId", "abc123"}, {"BuildUser", "ci"}});
    text = VLAppInfo::appInfo();
    EXPECT_NE(text.find("CommitId : abc123\n"), std::string::npos);
    // The bundle's CommitId shows under its own name only, with no separate SDK commit row.
    EXPECT_EQ(text.find("SdkCommitId"), std::string::npos);
    EXPECT_NE(text.find("编译人员 : ci\n"), std::string::npos);
    // The UUID row comes before the commit row.
    EXPECT_LT(text.find("UUID : "), text.find("CommitId : "));
}

TEST_F(SdkViewsTest, ADoubleTapShowsTheListWithOneCloseButton) {
    writeBundle({{"CFBundleName", "TolvaneAirCleaner"}});
    auto vc = std::make_shared<platform::ViewController>();
    show(vc);
    auto label = std::make_shared<platform::Label>(platform::Rect{20, 100, 200, 40});
    // Interaction starts off, so the check after showAppInfo shows that showAppInfo switches it
    // on.
    label->setUserInteractionEnabled(false);
    vc->view()->addSubview(label);
    VLAppInfo::showAppInfo(label);
    EXPECT_TRUE(label->isUserInteractionEnabled());
    tap(label);
    // One tap is not enough; the list waits for the second tap.
    EXPECT_FALSE(alert());
    tap(label);
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->title);
    // The alert has no title, and its message is exactly the text appInfo() builds.
    EXPECT_EQ(shown->message, VLAppInfo::appInfo());
    EXPECT_EQ(shown->buttons, (std::vector<std::string>{"关闭"}));
    // Tapping the only button dismisses the alert.
    EXPECT_TRUE(tapAlertButton("关闭"));
    EXPECT_FALSE(alert());
}

}  // namespace
