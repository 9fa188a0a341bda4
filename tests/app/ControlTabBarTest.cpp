// The control area's tab bar: the tab the main control screen asks for through "selectIndex", the
// badges, the buttons that never look pressed, and a tab switch moving the push feed.
#include <gtest/gtest.h>

#include "app/Classes/Other/TaBar/LHBadgeButton.h"
#include "platform/Locale.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "tests/app/ControlScreenTest.h"
#include "tests/support/ClippedText.h"

namespace {

using apptest::ControlScreenTest;

class ControlTabBarTest : public ControlScreenTest {};

TEST_F(ControlTabBarTest, TheAskedTabStartsSelectedOnTheBar) {
    struct Case {
        std::optional<std::string> selectIndex;
        long selectedButton;  // -1: none
    };
    const Case cases[] = {{"3", 2}, {"1", 0}, {"5", 4}, {"0", -1}, {std::nullopt, -1}, {"9", -1}, {"2abc", 1}};
    for (const auto& c : cases) {
        auto& defaults = platform::UserDefaults::standard();
        if (c.selectIndex) {
            defaults.setString("selectIndex", *c.selectIndex);
        } else {
            defaults.removeObjectForKey("selectIndex");
        }
        auto area = LHTabBarController::create();
        std::string name = c.selectIndex.value_or("(none)");
        ASSERT_EQ(area->childViewControllers().size(), 5u) << name;
        EXPECT_TRUE(area->funcionVC && area->timingVC && area->windSpeedVC && area->smartModelVC && area->powerVC);
        EXPECT_EQ(area->customTabBar->subviews().size(), 5u);
        auto selected = area->customTabBar->selectButton.lock();
        if (c.selectedButton < 0) {
            EXPECT_FALSE(selected) << name;
        } else {
            EXPECT_EQ(selected, area->customTabBar->subviews().at(static_cast<size_t>(c.selectedButton))) << name;
            EXPECT_TRUE(selected->isSelected()) << name;
        }
        // Chosen while the buttons were being added, before they had their tags: child 0 until the
        // main control screen sets the index.
        EXPECT_EQ(area->selectedIndex(), 0u) << name;
        if (c.selectedButton >= 0) {
            area->setSelectedIndex(static_cast<size_t>(c.selectedButton));
            EXPECT_EQ(area->selectedIndex(), static_cast<size_t>(c.selectedButton)) << name;
        }
    }
    // The children's titles and pictures, in tab order.
    auto area = LHTabBarController::create();
    const std::vector<std::string> titles = {"Functions", "Timer", "Fan speed", "Smart", "Power"};
    for (size_t i = 0; i < 5; ++i) {
        auto child = area->childViewControllers()[i];
        EXPECT_EQ(child->title(), titles[i]);
        ASSERT_TRUE(child->tabBarItem()->selectedImage());
        EXPECT_EQ(child->tabBarItem()->selectedImage()->renderingMode(), platform::ImageRenderingMode::AlwaysOriginal);
    }
}

// The titles under the icons, at the bottom edge of the screen, show whole: the tails of their
// letters too ("Fan speed"), in both languages.
TEST_F(ControlTabBarTest, TheTabTitlesShowWhole) {
    for (const char* language : {"en-GB", "zh-Hans-CN"}) {
        platform::Locale::setPreferredLanguages({language});
        auto area = LHTabBarController::create();
        show(area);
        window()->layoutIfNeeded();
        std::vector<std::string> titles;
        for (const auto& v : area->customTabBar->subviews()) {
            auto button = std::dynamic_pointer_cast<platform::Button>(v);
            ASSERT_TRUE(button);
            titles.push_back(button->currentTitle().value_or(""));
            // The title's letters lie inside the button, which reaches the bottom of the screen.
            auto ink = button->titleLabel()->convertRectToView(button->titleLabel()->textPlacement().ink, nullptr);
            EXPECT_LE(ink.maxY(), window()->bounds().height()) << language << " " << titles.back();
        }
        EXPECT_EQ(titles.size(), 5u);
        for (const auto& clipped : testsupport::findClippedText(area->customTabBar)) {
            ADD_FAILURE() << language << ": " << testsupport::describe(clipped);
        }
    }
}

TEST_F(ControlTabBarTest, BadgesShowCountsAndHideZeroOrNone) {
    struct Case {
        std::optional<std::string> value;
        bool shown;
        double width;  // 0: the picture's width
    };
    const Case cases[] = {{std::nullopt, false, 0}, {"0", false, 0},  {"abc", false, 0},
                          {"7", true, 0},           {"12", true, -1}, {"00", false, 0}};
    auto picture = platform::Image::imageNamed("main_badge");
    ASSERT_TRUE(picture);
    for (const auto& c : cases) {
        auto badge = std::make_shared<LHBadgeButton>();
        badge->setBadgeValue(c.value);
        std::string name = c.value.value_or("(none)");
        EXPECT_EQ(badge->isHidden(), !c.shown) << name;
        EXPECT_FALSE(badge->isUserInteractionEnabled());
        if (!c.shown) continue;
        EXPECT_EQ(badge->currentTitle(), c.value) << name;
        EXPECT_EQ(badge->frame().height(), picture->size().height) << name;
        double expected =
            c.width == 0 ? picture->size().width : badge->titleLabel()->font().sizeOfText(*c.value).width + 10;
        EXPECT_EQ(badge->frame().width(), expected) << name;
    }

    // Through a tab's item: the badge sits in its button's top right corner.
    openRecord("1", fields());
    showMain();
    auto area = openTab(5);
    area->powerVC->tabBarItem()->setBadgeValue("7");
    window()->layoutIfNeeded();
    auto button = std::dynamic_pointer_cast<LHTabBarButton>(area->customTabBar->subviews().at(4));
    auto badge = button->badgeButton.lock();
    ASSERT_TRUE(badge);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->frame().maxX(), button->bounds().width() - 5);
    EXPECT_EQ(badge->frame().minY(), 2);
    area->powerVC->tabBarItem()->setBadgeValue(std::nullopt);
    EXPECT_TRUE(badge->isHidden());
}

TEST_F(ControlTabBarTest, ATabSwitchMovesTheFeedAndTheButtonsNeverLookPressed) {
    openRecord("1", fields());
    showMain();
    auto area = openTab(5);
    ASSERT_TRUE(waitForLink());
    // The system's own tab buttons are gone; the area's bar covers the bar.
    for (const auto& v : area->tabBar()->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<platform::Control>(v));
    auto power = area->powerVC;
    auto onPicture = platform::Image::imageNamed(LHPowerVC::kOnImage);
    auto offPicture = platform::Image::imageNamed(LHPowerVC::kOffImage);
    EXPECT_EQ(power->powerBtn.lock()->currentBackgroundImage(), onPicture);
    deliver(statusTopic(fields({{0, "0"}})));
    EXPECT_EQ(power->powerBtn.lock()->currentBackgroundImage(), offPicture);
    EXPECT_EQ(power->textLB.lock()->text(), "Tap to switch on");

    // A finger down on the smart tab switches at once; the button does not look pressed.
    window()->layoutIfNeeded();
    auto smartButton = area->customTabBar->subviews().at(3);
    auto centre =
        smartButton->convertPointToView({smartButton->bounds().midX(), smartButton->bounds().midY()}, nullptr);
    window()->touchDown(centre);
    EXPECT_EQ(area->selectedIndex(), 3u);
    EXPECT_FALSE(std::dynamic_pointer_cast<platform::Control>(smartButton)->isHighlighted());
    window()->touchUp(centre);
    EXPECT_EQ(area->customTabBar->selectButton.lock(), smartButton);

    // Now the smart tab hears: the power tab keeps its last picture although the device is on.
    deliver(statusTopic(fields({{9, "97"}})));
    EXPECT_EQ(area->smartModelVC->PM25LB.lock()->text(), "PM2.5   151ug/m³");
    EXPECT_TRUE(LHDeviceStatus::sharedDeviceStatus()->isOn);
    EXPECT_EQ(power->powerBtn.lock()->currentBackgroundImage(), offPicture);
    tapTab(area, 4);
    EXPECT_EQ(power->powerBtn.lock()->currentBackgroundImage(), onPicture) << "drawn again as it appears";
    deliver(statusTopic(fields({{0, "0"}, {9, "10"}})));
    EXPECT_EQ(power->powerBtn.lock()->currentBackgroundImage(), offPicture);
    EXPECT_EQ(area->smartModelVC->PM25LB.lock()->text(), "PM2.5   151ug/m³") << "the smart tab is not told";
}

}  // namespace
