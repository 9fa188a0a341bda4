// The wind speed tab: the next level a tap sends for both kinds of model, its pictures and tips,
// sleep by a long press (one command however long it lasts), levels it cannot step from, the
// guards with smart mode's alert, and tips that fit their label whole.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "tests/app/ControlScreenTest.h"

namespace {

using apptest::ControlScreenTest;
using Control = ControlScreenTest::Control;

class WindSpeedTest : public ControlScreenTest {
protected:
    std::shared_ptr<LHWindSpeedVC> openWind(const std::string& type) {
        size_t before = sent().size();
        openRecord(type, fields());
        if (!main) showMain();
        if (navigation->topViewController() != main) navigation->popViewControllerAnimated(false);
        auto wind = openTab(3)->windSpeedVC;
        EXPECT_TRUE(waitForLink());
        // The main screen's status query of this appearance, so that no tap is charged with it.
        EXPECT_TRUE(waitForSent(before + 1));
        return wind;
    }
    // Taps, waits for what the case expects (whatever else arrives first) and reads what went out.
    std::vector<Control> tapAndSee(const std::shared_ptr<platform::View>& button,
                                   const std::vector<Control>& expected) {
        size_t before = sent().size();
        EXPECT_TRUE(tap(button));
        for (const auto& control : expected) EXPECT_TRUE(waitForControl(control, before)) << control.value;
        settle();
        return sentSince(before);
    }
};

TEST_F(WindSpeedTest, ATapSendsTheNextLevelForEachKindOfModel) {
    std::vector<std::string> logged;
    platform::Log::setSink([&](const std::string& line) { logged.push_back(line); });
    struct Row {
        const char* type;
        const char* level;
        std::optional<std::string> next;
        std::optional<std::string> picture;  // none: the picture stays
        const char* tip;
    };
    const Row rows[] = {
        {"1", "2", "3", "2级", "Tap to change the fan speed"},
        {"1", "0", std::nullopt, "睡眠", "Sleep mode"},
        {"1", "1", "2", "1级", "Tap to change the fan speed"},
        {"1", "3", "4", "三级", "Tap to change the fan speed"},
        {"1", "4", "5", "四档切图", "Tap to change the fan speed"},
        {"1", "5", "1", "五档切图", "Tap to change the fan speed"},
        // A level no model has: the sleep picture, and a tap has nothing to step from.
        {"1", "7", std::nullopt, "睡眠", "Tap to change the fan speed"},
        {"1", "-1", std::nullopt, "睡眠", "Tap to change the fan speed"},
        {"4", "1", "2", "1级", "Tap to change the fan speed"},
        {"4", "2", "3", "2级", "Tap to change the fan speed"},
        {"4", "3", "1", "三级", "Tap to change the fan speed"},
        {"4", "4", "1", std::nullopt, "Tap to change the fan speed"},
        {"4", "5", "1", std::nullopt, "Tap to change the fan speed"},
        {"4", "0", std::nullopt, "睡眠", "Sleep mode"},
    };
    std::string type;
    std::shared_ptr<LHWindSpeedVC> wind;
    for (const auto& row : rows) {
        if (type != row.type) wind = openWind(type = row.type);
        auto button = wind->speedBtn.lock();
        auto before = button->currentBackgroundImage();
        deliver(statusTopic(fields({{1, row.level}})));
        std::string name = std::string("type ") + row.type + " level " + row.level;
        EXPECT_EQ(button->currentBackgroundImage(), row.picture ? platform::Image::imageNamed(*row.picture) : before)
            << name;
        EXPECT_EQ(wind->sleepTipsLabel.lock()->text(), row.tip) << name;
        EXPECT_EQ(LHDeviceStatus::sharedDeviceStatus()->isSleepMode, std::string(row.level) == "0") << name;
        logged.clear();
        std::vector<Control> expected;
        if (row.next) expected.push_back({"02", *row.next});
        auto out = tapAndSee(button, expected);
        EXPECT_EQ(out, expected) << name;
        bool complained = std::find_if(logged.begin(), logged.end(), [](const std::string& l) {
                              return l.rfind("风速档位有误", 0) == 0;
                          }) != logged.end();
        EXPECT_EQ(complained, row.level == std::string("7") || row.level == std::string("-1")) << name;
    }
    platform::Log::setSink(nullptr);
}

TEST_F(WindSpeedTest, AFiveSecondPressSendsOneSleepCommand) {
    auto wind = openWind("1");
    deliver(statusTopic(fields({{1, "3"}})));
    auto button = wind->speedBtn.lock();
    size_t before = sent().size();
    longPress(button, 5.0);
    ASSERT_TRUE(waitForControl({"02", "0"}, before));
    settle();
    EXPECT_EQ(sentSince(before), (std::vector<Control>{{"02", "0"}})) << "one";
    // Shorter than two seconds it is a tap.
    before = sent().size();
    longPress(button, 1.5);
    ASSERT_TRUE(waitForControl({"02", "4"}, before));
    settle();
    EXPECT_EQ(sentSince(before), (std::vector<Control>{{"02", "4"}}));
    // Asleep already: a tap does nothing, a press still sends sleep.
    deliver(statusTopic(fields({{1, "0"}})));
    before = sent().size();
    EXPECT_TRUE(tap(button));
    settle();
    EXPECT_EQ(sent().size(), before);
    EXPECT_FALSE(hudMessage());
    longPress(button, 2.0);
    EXPECT_TRUE(waitForControl({"02", "0"}, before));
}

TEST_F(WindSpeedTest, GuardsInOrderAndSmartModesAlert) {
    auto wind = openWind("1");
    auto button = wind->speedBtn.lock();
    auto status = LHDeviceStatus::sharedDeviceStatus();
    size_t before = sent().size();
    deliver(statusTopic(fields({{4, "1"}})));
    EXPECT_EQ(wind->sleepTipsLabel.lock()->text(), "Smart mode: the fan speed is set automatically");
    for (bool press : {false, true}) {
        press ? longPress(button, 2.5) : (void)tap(button);
        auto shown = alert();
        ASSERT_TRUE(shown) << press;
        EXPECT_EQ(shown->title, "Warning");
        EXPECT_EQ(shown->message, "Not available in smart mode");
        EXPECT_EQ(shown->buttons, (std::vector<std::string>{"OK"}));
        ASSERT_TRUE(tapAlertButton("OK"));
        EXPECT_FALSE(alert());
    }
    // Off comes before smart mode, offline before off.
    status->isOn = false;
    EXPECT_TRUE(tap(button));
    EXPECT_EQ(hudMessage(), "The device is switched off");
    EXPECT_FALSE(alert());
    advance(1.5);
    status->isOnlind = false;
    longPress(button, 2.5);
    EXPECT_EQ(hudMessage(), "The device is offline");
    settle();
    EXPECT_EQ(sent().size(), before);
}

TEST_F(WindSpeedTest, EachTipFitsItsLabelWhole) {
    auto wind = openWind("1");
    auto tip = wind->sleepTipsLabel.lock();
    const std::map<size_t, std::string> states[] = {{{1, "2"}}, {{1, "0"}}, {{4, "1"}}};
    for (const auto& state : states) {
        deliver(statusTopic(fields(state)));
        std::string text = tip->text().value_or("");
        double width = tip->frame().width();
        auto whole = tip->font().sizeOfText(text, width, 0);
        EXPECT_LE(whole.height, tip->frame().height()) << text;
        EXPECT_EQ(tip->font().sizeOfText(text, width, static_cast<int>(tip->numberOfLines())).height, whole.height)
            << text << ": cut short";
    }
    EXPECT_EQ(tip->text(), "Smart mode: the fan speed is set automatically");
}

}  // namespace
