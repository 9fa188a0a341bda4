// Pictures of the main control screen and of each control tab (the timer counting, unavailable and
// telling a start that failed, the smart tab with a grade, with the worst air and with no reading,
// the fan tab in smart mode), and of the screens while the device is offline and while live
// updates have stopped, in English and Chinese, for people to look at. Written beside the other screens' pictures by
// scripts/snapshots: $TOLVANE_SNAPSHOT_DIR, else snapshots/ of the source tree.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/RunLoop.h"
#include "tests/app/ControlScreenTest.h"
#include "tests/app/SnapshotLanguages.h"

namespace {

using apptest::Language;

class ControlSnapshots : public apptest::ControlScreenTest, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        ControlScreenTest::SetUp();
        platform::Locale::setPreferredLanguages({GetParam().tag});
        // Thursday 12 March 2026, 09:05 on the phone's clock.
        std::tm local{};
        local.tm_year = 126, local.tm_mon = 2, local.tm_mday = 12, local.tm_hour = 9, local.tm_min = 5;
        local.tm_isdst = -1;
        platform::Clock::setVirtualWallTime(std::chrono::system_clock::from_time_t(std::mktime(&local)));
        reply(
            "/weather/air", "0",
            {{"weather", "大雪-暴雪"}, {"city_name", "深圳"}, {"city_code", "Shenzhen"}, {"temperature_current", 26}});
    }
    void open(const std::string& type, const std::vector<std::string>& list, bool online = true) {
        openRecord(type, list, online);
        showMain();
        ASSERT_TRUE(waitForRequests("/weather/air"));
        ASSERT_TRUE(pumpUntil([&] { return main->didianLabel.lock()->text().has_value(); }));
    }
    void write(const std::string& screen) {
        // The overlays of the way here are gone.
        advance(1.5);
        window()->layoutIfNeeded();
        apptest::writeSnapshot(window(), screen, GetParam());
    }
};

TEST_P(ControlSnapshots, MainControl) {
    open("1", fields());
    write("control-main");
}

TEST_P(ControlSnapshots, Functions) {
    open("5", fields({{5, "1"}, {7, "1"}}));
    openTab(1);
    write("control-functions");
}

TEST_P(ControlSnapshots, TimerCounting) {
    open("1", fields());
    auto area = openTab(2);
    // The device reports a timer of 2:30 running, with 1:52:07 left.
    area->timingVC->updateUIWithArray(fields({{2, "1"}, {3, "021E"}, {15, "1A47"}}));
    write("control-timer");
}

TEST_P(ControlSnapshots, WindSpeed) {
    open("1", fields({{1, "3"}}));
    openTab(3);
    write("control-wind");
}

// In smart mode the tab says that the device sets the fan speed itself.
TEST_P(ControlSnapshots, WindSpeedInSmartMode) {
    open("1", fields({{1, "3"}, {4, "1"}}));
    openTab(3);
    write("control-wind-smart");
}

TEST_P(ControlSnapshots, SmartWithAGrade) {
    // PM2.5 85: grade 2.
    open("1", fields({{4, "1"}, {9, "55"}}));
    openTab(4);
    write("control-smart");
}

TEST_P(ControlSnapshots, Power) {
    open("1", fields());
    openTab(5);
    write("control-power");
}

TEST_P(ControlSnapshots, TimerUnavailableInSmartMode) {
    open("1", fields({{4, "1"}}));
    openTab(2);
    write("control-timer-smart");
}

// A start the server cannot pass on to the device: the tab's own words, then which part failed.
TEST_P(ControlSnapshots, TimerStartFailed) {
    open("1", fields());
    auto timer = openTab(2)->timingVC;
    ASSERT_TRUE(turnPicker(timer->pickerView.lock(), 0, 2));
    advance(1.5);
    reply("/sensor/control", "50001");
    ASSERT_TRUE(tap(timer->startBtn.lock()));
    ASSERT_TRUE(pumpUntil([&] { return hudMessage().value_or("").find('\n') != std::string::npos; }));
    window()->layoutIfNeeded();
    apptest::writeSnapshot(window(), "control-timer-failed", GetParam());
}

// Every screen with its offline line, which covers none of the screen's controls and texts: the
// functions tab with all four of its cards.
TEST_P(ControlSnapshots, Offline) {
    open("5", fields({{9, "55"}}), false);
    write("control-main-offline");
    auto area = openTab(5);
    write("control-power-offline");
    tapTab(area, 3);
    write("control-smart-offline");
    tapTab(area, 0);
    write("control-functions-offline");
    tapTab(area, 1);
    write("control-timer-offline");
    tapTab(area, 2);
    write("control-wind-offline");
}

// The screens once live updates have stopped (the broker refuses the phone past the first
// attempts): the line says so on the main screen and each tab, the power tab offers no switch.
TEST_P(ControlSnapshots, NotLive) {
    open("5", fields({{9, "55"}}));
    ASSERT_TRUE(waitForLink());
    peer.setConnackCode(3);
    peer.dropClient();
    ASSERT_TRUE(pumpUntil([] { return !VLMqtt::isConnected(); }));
    for (int second = 0; second < 4; ++second) advance(1);
    write("control-main-not-live");
    auto area = openTab(5);
    write("control-power-not-live");
    tapTab(area, 3);
    write("control-smart-not-live");
    tapTab(area, 0);
    write("control-functions-not-live");
}

// The worst air the device reports, and a status whose readings cannot be read.
TEST_P(ControlSnapshots, SmartWorstAirAndNoReading) {
    open("1", fields({{9, "3E9"}, {11, "65"}, {12, "65"}}));
    auto area = openTab(4);
    write("control-smart-worst");
    area->smartModelVC->updateUIWithArray(fields({{9, "zz"}, {11, ""}, {12, ""}}));
    write("control-smart-no-reading");
}

INSTANTIATE_TEST_SUITE_P(Languages, ControlSnapshots, apptest::snapshotLanguages(), apptest::languageName);

}  // namespace
