// The timer tab: unavailable (saying why), idle and counting as the status says, the clock showing
// the wheels while idle; the wheels and the setting's digits; start and stop with their guards,
// values and notifications (only after the device took the command), and saying why when they do
// nothing; the countdown that switches the device off itself; a countdown that stops when the tab
// is left, and the last known state drawn when it comes back.
#include <gtest/gtest.h>

#include "platform/NotificationCenter.h"
#include "tests/app/ControlScreenTest.h"

namespace {

using apptest::ControlScreenTest;
using Control = ControlScreenTest::Control;

class TimerScreenTest : public ControlScreenTest {
protected:
    void SetUp() override {
        ControlScreenTest::SetUp();
        auto center = platform::NotificationCenter::defaultCenter();
        observers.push_back(
            center->addObserver("countdown", [this](const platform::Notification&) { heard.push_back("countdown"); }));
        observers.push_back(
            center->addObserver("pause", [this](const platform::Notification&) { heard.push_back("pause"); }));
    }
    std::shared_ptr<LHTimingVC> openTimer(const std::vector<std::string>& list) {
        openRecord("1", list);
        showMain();
        area = openTab(2);
        EXPECT_TRUE(waitForLink());
        return area->timingVC;
    }
    // What the screen shows: unavailable (cover), counting, or idle.
    std::string state(const std::shared_ptr<LHTimingVC>& timer) {
        auto start = timer->startBtn.lock();
        auto stop = timer->pauseBtn.lock();
        if (!timer->clearView->isHidden()) {
            bool off = !start->isEnabled() && !stop->isEnabled();
            return off ? "unavailable" : "covered but enabled";
        }
        if (!start->isEnabled() || !stop->isEnabled()) return "disabled";
        if (timer->havecountDown && timer->countDownlabel.lock()->counting()) return "counting";
        return "idle";
    }
    // The time the wheels show, as the clock writes it.
    static std::string wheels(const std::shared_ptr<LHTimingVC>& timer) {
        auto picker = timer->pickerView.lock();
        char text[16];
        std::snprintf(text, sizeof text, "%02ld:%02ld:00", picker->selectedRowInComponent(0),
                      picker->selectedRowInComponent(1));
        return text;
    }
    std::shared_ptr<LHTabBarController> area;
    std::vector<std::string> heard;
    std::vector<std::unique_ptr<platform::ObserverToken>> observers;
};

TEST_F(TimerScreenTest, UnavailableIdleAndCountingAsTheStatusSays) {
    // Smart mode when it comes into view: covered before any status arrives.
    auto timer = openTimer(fields({{4, "1"}}));
    EXPECT_EQ(state(timer), "unavailable");
    EXPECT_EQ(timer->pickerView.lock()->selectedRowInComponent(0), 0);
    ASSERT_TRUE(waitForSent(2));
    EXPECT_EQ(sent().back(), (Control{"00", "-1"})) << "it asks for the status as it appears";

    struct Step {
        const char* name;
        std::map<size_t, std::string> changes;
        const char* state;
        const char* label;
    };
    // Idle, the clock shows what the wheels show (what a start would set); unavailable, both 0:00.
    const Step steps[] = {
        {"running, 60 s left", {{2, "1"}, {3, "0001"}, {15, "3C"}}, "counting", "00:01:00"},
        {"the flag drops while counting", {{2, "0"}, {15, "3C"}}, "idle", "00:01:00"},
        {"running, 1:52:07 left", {{2, "1"}, {3, "021E"}, {15, "1A47"}}, "counting", "01:52:07"},
        {"switched off", {{0, "0"}, {2, "1"}, {15, "1A47"}}, "idle", "02:30:00"},
        {"asleep", {{1, "0"}, {2, "1"}, {15, "1A47"}}, "unavailable", "00:00:00"},
        {"running with nothing left", {{2, "1"}, {3, "0100"}, {15, "0"}}, "idle", "01:00:00"},
        {"smart mode", {{4, "1"}, {2, "1"}, {15, "1A47"}}, "unavailable", "00:00:00"},
    };
    auto label = timer->countDownlabel.lock();
    for (const auto& step : steps) {
        deliver(statusTopic(fields(step.changes)));
        EXPECT_EQ(state(timer), step.state) << step.name;
        EXPECT_EQ(label->text(), step.label) << step.name;
        if (std::string(step.state) != "counting") {
            EXPECT_EQ(label->text(), wheels(timer)) << step.name;
        }
    }
    // Counting: the stop button lit, the start button dimmed; idle the other way round.
    deliver(statusTopic(fields({{2, "1"}, {3, "021E"}, {15, "1A47"}})));
    auto lit = platform::Image::imageNamed(LHTimingVC::kStartImage);
    auto dim = platform::Image::imageNamed(LHTimingVC::kStopImage);
    EXPECT_EQ(timer->pauseBtn.lock()->currentBackgroundImage(), lit);
    EXPECT_EQ(timer->startBtn.lock()->currentBackgroundImage(), dim);
    EXPECT_EQ(timer->countDownValue, 0x1A47);
    EXPECT_EQ(timer->hourTime, 2);
    EXPECT_EQ(timer->minsTime, 30);
    EXPECT_EQ(timer->pickerView.lock()->selectedRowInComponent(0), 2);
    EXPECT_EQ(timer->pickerView.lock()->selectedRowInComponent(1), 30);
    deliver(statusTopic(fields()));
    EXPECT_EQ(timer->startBtn.lock()->currentBackgroundImage(), lit);
    EXPECT_EQ(timer->pauseBtn.lock()->currentBackgroundImage(), dim);
    // Fifteen fields are too few for this screen.
    auto fifteen = fields({{2, "1"}, {15, "3C"}});
    fifteen.resize(15);
    deliver(statusTopic(fifteen));
    EXPECT_EQ(state(timer), "idle");
}

TEST_F(TimerScreenTest, TheSettingsDigitsArePairsOfHexadecimalDigits) {
    struct Row {
        const char* field;
        int64_t hours, minutes;
    };
    // Start sends decimal digits ("%02ld%02ld"); the device reports each pair in hexadecimal, read
    // as it is reported: the wheels, not the reading, stop at their last rows.
    const Row rows[] = {{"021E", 2, 30},  {"0B3B", 11, 59},   {"0000", 0, 0}, {"0C3C", 12, 60}, {"173B", 23, 59},
                        {"183C", 24, 60}, {"FFFF", 255, 255}, {"02", 2, 0},   {"2", 2, 0},      {"", 0, 0},
                        {"0G1E", 0, 30},  {"G21E", 0, 30},    {"021", 2, 1},  {"1e0a", 30, 10}};
    for (const auto& row : rows) {
        auto setting = LHTimingVC::settingOf(row.field);
        EXPECT_EQ(setting.hours, row.hours) << row.field;
        EXPECT_EQ(setting.minutes, row.minutes) << row.field;
    }
    // The wheels stop at 11 and 59, and the screen keeps what they show.
    auto timer = openTimer(fields());
    for (const auto& [field, hours, minutes] :
         {std::tuple{"0C3B", 11, 59}, std::tuple{"FFFF", 11, 59}, std::tuple{"183C", 11, 59},
          std::tuple{"173B", 11, 59}, std::tuple{"0A3C", 10, 59}, std::tuple{"0G1E", 0, 30},
          std::tuple{"0105", 1, 5}}) {
        deliver(statusTopic(fields({{2, "1"}, {3, field}, {15, "3C"}})));
        EXPECT_EQ(timer->pickerView.lock()->selectedRowInComponent(0), hours) << field;
        EXPECT_EQ(timer->pickerView.lock()->selectedRowInComponent(1), minutes) << field;
        EXPECT_EQ(timer->hourTime, hours) << field;
        EXPECT_EQ(timer->minsTime, minutes) << field;
    }
    // Where the unit labels go for each screen height.
    const std::tuple<double, platform::Point, platform::Point> places[] = {{480, {117.5, 130}, {257.5, 130}},
                                                                           {568, {127.5, 130}, {257.5, 130}},
                                                                           {667, {112.5, 160}, {267.5, 160}},
                                                                           {736, {112.5, 170}, {272.5, 170}},
                                                                           {812, {0, 0}, {0, 0}}};
    for (const auto& [height, hours, minutes] : places) {
        auto got = LHTimingVC::unitLabelPlaces({375, height});
        EXPECT_EQ(got.first, hours) << height;
        EXPECT_EQ(got.second, minutes) << height;
    }
    EXPECT_EQ(timer->hourUnitLabel->frame(), (platform::Rect{112.5, 160, 50, 40}));
    EXPECT_EQ(timer->hourUnitLabel->text(), "hours");
}

// Before the device has said anything (the list is the cloud's record), the tab is idle and its
// buttons wear the idle pictures: their white titles are never left on the bare grey ground.
TEST_F(TimerScreenTest, BeforeAnyStatusTheButtonsShowTheIdleTimer) {
    auto timer = openTimer(fields());
    ASSERT_FALSE(LHDeviceStatus::sharedDeviceStatus()->s00HeardAt);
    EXPECT_EQ(timer->startBtn.lock()->currentBackgroundImage(), platform::Image::imageNamed(LHTimingVC::kStartImage));
    EXPECT_EQ(timer->pauseBtn.lock()->currentBackgroundImage(), platform::Image::imageNamed(LHTimingVC::kStopImage));
    EXPECT_EQ(state(timer), "idle");
}

TEST_F(TimerScreenTest, StartAndStopWithTheirGuardsValuesAndNotifications) {
    auto timer = openTimer(fields());
    ASSERT_TRUE(waitForSent(2));
    auto picker = timer->pickerView.lock();
    auto label = timer->countDownlabel.lock();
    auto start = timer->startBtn.lock();
    auto stop = timer->pauseBtn.lock();

    // 0:00: refused.
    ASSERT_TRUE(tap(start));
    EXPECT_EQ(hudMessage(), "Please choose a time above 0:00");
    advance(1.5);
    // Two hours and five minutes on the wheels.
    ASSERT_TRUE(turnPicker(picker, 0, 2));
    ASSERT_TRUE(turnPicker(picker, 1, 5));
    EXPECT_EQ(label->text(), "02:05:00");
    EXPECT_EQ(timer->countDownValue, 7500);
    auto chosen = std::dynamic_pointer_cast<platform::Label>(picker->viewForRow(5, 1));
    EXPECT_EQ(chosen->font(), platform::Font::systemFontOfSize(25));
    EXPECT_EQ(std::dynamic_pointer_cast<platform::Label>(picker->viewForRow(4, 1))->font(),
              platform::Font::boldSystemFontOfSize(18))
        << "the row chosen before looks plain again";

    // Off, then offline: refused in that order.
    auto status = LHDeviceStatus::sharedDeviceStatus();
    status->isOn = false;
    ASSERT_TRUE(tap(start));
    EXPECT_EQ(hudMessage(), "The device is switched off");
    advance(1.5);
    status->isOnlind = false;
    ASSERT_TRUE(tap(stop));
    EXPECT_EQ(hudMessage(), "The device is offline");
    advance(1.5);
    status->isOnlind = status->isOn = true;
    settle();
    EXPECT_EQ(sent().size(), 2u);

    // The device refuses: the message with its reason, no notification, and the tab is offline as
    // after the device's own word, until the device is back.
    reply("/sensor/control", "20004");
    ASSERT_TRUE(tap(start));
    ASSERT_TRUE(waitForSent(3));
    EXPECT_EQ(sent().back(), (Control{"04", "0205"}));
    EXPECT_TRUE(pumpUntil([&] { return hudMessage() == "The timer could not be set\nThe device is offline"; }));
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(status->isOnlind);
    EXPECT_FALSE(timer->offlineNotice.lock()->isHidden());
    advance(1.5);
    deliver(onlineTopic(true));
    advance(1.5);
    // Taken: "countdown"; the countdown itself waits for the device's status.
    reply("/sensor/control", "0");
    ASSERT_TRUE(tap(start));
    ASSERT_TRUE(waitForSent(4));
    EXPECT_EQ(sent().back(), (Control{"04", "0205"}));
    EXPECT_TRUE(pumpUntil([&] { return heard == std::vector<std::string>{"countdown"}; }));
    EXPECT_FALSE(label->counting());
    // Stop while not counting: nothing sent, and it says why.
    ASSERT_TRUE(tap(stop));
    EXPECT_EQ(hudMessage(), "No timer is running");
    settle();
    EXPECT_EQ(sent().size(), 4u);
    advance(1.5);

    deliver(statusTopic(fields({{2, "1"}, {3, "0205"}, {15, "1D4C"}})));
    EXPECT_TRUE(label->counting());
    // Start while counting: nothing sent, and it says why.
    ASSERT_TRUE(tap(start));
    EXPECT_EQ(hudMessage(), "The timer is already running: stop it first");
    settle();
    EXPECT_EQ(sent().size(), 4u);
    advance(1.5);
    // Stop refused, then taken.
    reply("/sensor/control", "1");
    ASSERT_TRUE(tap(stop));
    ASSERT_TRUE(waitForSent(5));
    EXPECT_EQ(sent().back(), (Control{"04", "0000"}));
    EXPECT_TRUE(pumpUntil(
        [&] { return hudMessage() == "The timer could not be stopped\nThe server refused the command (code 1)"; }));
    EXPECT_EQ(heard.size(), 1u);
    advance(1.5);
    reply("/sensor/control", "0");
    ASSERT_TRUE(tap(stop));
    ASSERT_TRUE(waitForSent(6));
    EXPECT_EQ(sent().back(), (Control{"04", "0000"}));
    EXPECT_TRUE(pumpUntil([&] { return heard == std::vector<std::string>{"countdown", "pause"}; }));
}

TEST_F(TimerScreenTest, TheScreensOwnCountdownSwitchesTheDeviceOffOnce) {
    auto timer = openTimer(fields());
    ASSERT_TRUE(waitForSent(2));
    deliver(statusTopic(fields({{2, "1"}, {3, "0001"}, {15, "2"}})));
    auto label = timer->countDownlabel.lock();
    EXPECT_EQ(label->text(), "00:00:02");
    advance(1);
    EXPECT_EQ(label->text(), "00:00:01");
    settle();
    EXPECT_EQ(sent().size(), 2u);
    advance(1);
    ASSERT_TRUE(waitForSent(3));
    EXPECT_EQ(sent().back(), (Control{"01", "0"}));
    EXPECT_EQ(state(timer), "idle");
    advance(10);
    settle();
    EXPECT_EQ(sent().size(), 3u) << "once";

    // Refused (the device went offline meanwhile): said, and nothing else.
    reply("/sensor/control", "20004");
    deliver(statusTopic(fields({{2, "1"}, {15, "1"}})));
    advance(1);
    ASSERT_TRUE(waitForSent(4));
    EXPECT_TRUE(
        pumpUntil([&] { return hudMessage() == "The device could not be switched off\nThe device is offline"; }));
}

TEST_F(TimerScreenTest, LeavingTheTabStopsItsCountdown) {
    auto timer = openTimer(fields());
    ASSERT_TRUE(waitForSent(2));
    deliver(statusTopic(fields({{2, "1"}, {3, "0001"}, {15, "5"}})));
    auto label = timer->countDownlabel.lock();
    EXPECT_TRUE(label->counting());
    tapTab(area, 4);
    EXPECT_FALSE(label->counting());
    advance(10);
    settle();
    EXPECT_EQ(sent().size(), 2u) << "no switch-off from a tab out of sight";
    // Back: it asks again and counts from what the device says now.
    tapTab(area, 1);
    ASSERT_TRUE(waitForSent(3));
    EXPECT_EQ(sent().back(), (Control{"00", "-1"}));
    EXPECT_FALSE(label->counting());
    deliver(statusTopic(fields({{2, "1"}, {3, "0001"}, {15, "3"}})));
    EXPECT_EQ(label->text(), "00:00:03");
    EXPECT_TRUE(label->counting());
    // Leaving for the main screen stops it too.
    ASSERT_TRUE(tapBack(timer));
    advance(10);
    settle();
    EXPECT_EQ(sent().back(), (Control{"00", "-1"})) << "the main screen's query; no switch-off";
}

TEST_F(TimerScreenTest, ComingBackItShowsTheLastKnownStateAndAsksAgain) {
    auto timer = openTimer(fields());
    ASSERT_TRUE(waitForSent(2));
    deliver(statusTopic(fields({{2, "1"}, {3, "021E"}, {15, "1A47"}})));
    auto label = timer->countDownlabel.lock();
    EXPECT_EQ(label->text(), "01:52:07");
    // Away for a minute, and no status record arrives meanwhile.
    tapTab(area, 4);
    advance(60);
    size_t before = sent().size();
    tapTab(area, 1);
    EXPECT_EQ(state(timer), "counting") << "the device's last known state";
    EXPECT_EQ(label->text(), "01:51:07") << "less the minute since it was heard";
    EXPECT_EQ(timer->pickerView.lock()->selectedRowInComponent(1), 30);
    EXPECT_TRUE(waitForControl(kStatusQuery, before)) << "and a fresh one is asked for";
    // Start does nothing while it runs, and says why.
    ASSERT_TRUE(tap(timer->startBtn.lock()));
    EXPECT_EQ(hudMessage(), "The timer is already running: stop it first");
    settle();
    EXPECT_EQ(sentSince(before), std::vector<Control>{});
    advance(1.5);

    // A record another tab heard while this one was away is the last known state.
    tapTab(area, 4);
    deliver(statusTopic(fields({{2, "1"}, {3, "0100"}, {15, "E10"}})));
    advance(30);
    tapTab(area, 1);
    EXPECT_EQ(label->text(), "00:59:30");
    EXPECT_EQ(state(timer), "counting");
    // A timer that has run out since it was heard: idle, nothing switched off from here.
    tapTab(area, 4);
    advance(3600);
    before = sent().size();
    tapTab(area, 1);
    EXPECT_EQ(state(timer), "idle");
    EXPECT_EQ(label->text(), "01:00:00") << "the wheels' setting";
    settle();
    EXPECT_EQ(sentSince(before), std::vector<Control>{});
}

TEST_F(TimerScreenTest, IdleTheClockShowsTheWheelsAndUnavailableTheCoverSaysWhy) {
    auto timer = openTimer(fields());
    ASSERT_TRUE(waitForSent(2));
    auto picker = timer->pickerView.lock();
    auto label = timer->countDownlabel.lock();
    ASSERT_TRUE(turnPicker(picker, 1, 5));
    EXPECT_EQ(label->text(), "00:05:00");
    // Another tab and back, and a status without a timer: the clock keeps the wheels' time.
    tapTab(area, 2);
    tapTab(area, 1);
    EXPECT_EQ(picker->selectedRowInComponent(1), 5);
    EXPECT_EQ(label->text(), "00:05:00");
    deliver(statusTopic(fields()));
    EXPECT_EQ(label->text(), "00:05:00");
    EXPECT_EQ(state(timer), "idle");

    const std::pair<std::map<size_t, std::string>, const char*> modes[] = {
        {{{4, "1"}}, "The timer is not available in smart mode"},
        {{{1, "0"}}, "The timer is not available in sleep mode"},
        {{{1, "0"}, {4, "1"}}, "The timer is not available in smart mode"},
    };
    for (const auto& [changes, reason] : modes) {
        deliver(statusTopic(fields(changes)));
        EXPECT_EQ(state(timer), "unavailable") << reason;
        EXPECT_EQ(timer->unavailableLabel->text(), reason);
        EXPECT_TRUE(showsText(reason)) << "on the cover, in sight";
        EXPECT_EQ(label->text(), "00:00:00");
    }
    deliver(statusTopic(fields()));
    EXPECT_TRUE(timer->clearView->isHidden());
}

// The seconds left are read as every hexadecimal field is; a running timer is shown running however
// long it reports, from the longest time the countdown shows where it reports more. A field with no
// number in it leaves nothing to count.
TEST_F(TimerScreenTest, ARunningTimerIsShownRunningWhateverItReports) {
    auto timer = openTimer(fields());
    ASSERT_TRUE(waitForSent(2));
    const std::tuple<const char*, const char*, const char*> rows[] = {
        {"3C", "counting", "00:01:00"},       {"0x3C", "counting", "00:01:00"},
        {"15144", "counting", "23:59:00"},    {"15145", "counting", "23:59:01"},
        {"57E3F", "counting", "99:59:59"},    {"57E40", "counting", "99:59:59"},
        {"FFFFFFFF", "counting", "99:59:59"}, {"FFFFFFFFFFFFFFFFFFFF", "counting", "99:59:59"},
        {"zz", "idle", "01:05:00"},
    };
    auto label = timer->countDownlabel.lock();
    for (const auto& [left, shown, text] : rows) {
        deliver(statusTopic(fields({{2, "1"}, {3, "0105"}, {15, left}})));
        EXPECT_EQ(state(timer), shown) << left;
        EXPECT_EQ(label->text(), text) << left;
    }
}

}  // namespace
