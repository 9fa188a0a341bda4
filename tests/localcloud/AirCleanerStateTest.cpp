/*
 * Tests the simulated air cleaner's state. apply takes a two-digit sensor code and a value string
 * and answers Changed, Ignored or StatusRequested. statusFields writes the whole state as one
 * comma-separated record of sixteen fields, with the air readings and the countdown in
 * hexadecimal. The timer and the air can be stepped apart through advanceTimer and driftAir, or
 * together through tick, and a tick that empties the countdown switches the device off.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "localcloud/simulator/AirCleanerState.h"

using localcloud::AirCleanerState;

namespace {

// Splits the record at its commas. getline yields no empty field after a trailing comma, so such a
// field would not count toward the sixteen.
std::vector<std::string> fields(const AirCleanerState& state) {
    std::vector<std::string> out;
    std::stringstream in(state.statusFields());
    std::string field;
    while (std::getline(in, field, ',')) out.push_back(field);
    return out;
}

// Each value is checked in hexadecimal: 75 is 4B, 24 is 18, 45 is 2D and 60 seconds is 3C.
TEST(AirCleanerState, StatusRecordHasSixteenFieldsWithHexadecimalAirValues) {
    AirCleanerState state;
    state.pm25 = 75;
    state.temperature = 24;
    state.humidity = 45;
    state.countdownSeconds = 60;
    auto f = fields(state);
    ASSERT_EQ(f.size(), 16u);
    EXPECT_EQ(f[9], "4B");
    EXPECT_EQ(f[11], "18");
    EXPECT_EQ(f[12], "2D");
    EXPECT_EQ(f[15], "3C");
}

// Each case starts from a fresh state, so one sensor's change cannot leak into the next case's
// field.
TEST(AirCleanerState, EachControlSensorChangesItsField) {
    struct Case {
        const char* sensor;
        const char* value;
        std::size_t field;
        const char* expected;
    } cases[] = {
        {"01", "1", 0, "1"}, {"02", "0", 1, "0"}, {"02", "5", 1, "5"}, {"05", "1", 4, "1"},
        {"06", "1", 5, "1"}, {"07", "1", 6, "1"}, {"08", "1", 7, "1"}, {"09", "1", 8, "1"},
    };
    for (const auto& c : cases) {
        AirCleanerState state;
        EXPECT_EQ(state.apply(c.sensor, c.value), AirCleanerState::Outcome::Changed) << c.sensor;
        EXPECT_EQ(fields(state)[c.field], c.expected) << c.sensor << "=" << c.value;
    }
}

// Rejected inputs include a power value other than 0 or 1, a fan level of 6 or -1, and a timer
// shorter than four digits, with 60 minutes or with a hexadecimal digit. They also include sensors
// 03 and 10, a one-digit code, and sensor 00 with anything but -1.
TEST(AirCleanerState, BadValuesAndUnknownSensorsChangeNothing) {
    struct Case {
        const char* sensor;
        const char* value;
    } cases[] = {{"01", "2"},    {"01", ""},  {"02", "6"}, {"02", "-1"}, {"04", "12"}, {"04", "2460"},
                 {"04", "0A00"}, {"03", "1"}, {"10", "1"}, {"1", "1"},   {"00", "1"}};
    for (const auto& c : cases) {
        AirCleanerState state;
        std::string before = state.statusFields();
        EXPECT_EQ(state.apply(c.sensor, c.value), AirCleanerState::Outcome::Ignored) << c.sensor << "=" << c.value;
        EXPECT_EQ(state.statusFields(), before);
    }
}

// Types 3 and 5 get three fan levels; type 1 gets five.
TEST(AirCleanerState, AModelTakesTheFanLevelsOfItsType) {
    EXPECT_EQ(AirCleanerState::fanLevelsForType("1"), 5);
    EXPECT_EQ(AirCleanerState::fanLevelsForType("3"), 3);
    EXPECT_EQ(AirCleanerState::fanLevelsForType("5"), 3);
    for (const auto& [type, level, taken] :
         {std::tuple{"1", "5", true}, std::tuple{"1", "0", true}, std::tuple{"3", "3", true},
          std::tuple{"3", "4", false}, std::tuple{"3", "5", false}, std::tuple{"3", "0", true}}) {
        // A level above the type's count is ignored and leaves the initial level 2. Level 0 is
        // taken on every type.
        AirCleanerState state(1, AirCleanerState::fanLevelsForType(type));
        auto outcome = state.apply("02", level);
        EXPECT_EQ(outcome == AirCleanerState::Outcome::Changed, taken) << type << " " << level;
        EXPECT_EQ(fields(state)[1], taken ? level : "2") << type << " " << level;
    }
}

// Timer 0001 is one minute. 59 seconds leave one second, the next 60 run it out and report true,
// and a later call reports false because nothing is left to run out.
TEST(AirCleanerState, TheTimerAndTheAirMoveApart) {
    AirCleanerState state(3);
    state.apply("01", "1");
    state.apply("04", "0001");
    int pm25 = state.pm25;
    EXPECT_FALSE(state.advanceTimer(59));
    EXPECT_EQ(state.pm25, pm25) << "the timer alone leaves the air";
    EXPECT_TRUE(state.advanceTimer(60));
    EXPECT_FALSE(state.advanceTimer(60)) << "it ran out once";
    std::string before = state.statusFields();
    for (int i = 0; i < 20; ++i) state.driftAir();
    EXPECT_NE(state.statusFields(), before);
    // The countdown stays 0 while the air drifts, since drifting does not restart the timer.
    EXPECT_EQ(fields(state)[15], "0");
}

TEST(AirCleanerState, StatusRequestIsSensorZeroWithMinusOne) {
    AirCleanerState state;
    EXPECT_EQ(state.apply("00", "-1"), AirCleanerState::Outcome::StatusRequested);
}

// The value 1230 is read as 12 hours and 30 minutes. That is 12·3600 + 30·60 = 45000 seconds,
// which is AFC8 in hexadecimal.
TEST(AirCleanerState, TimerTakesDecimalDigitsAndReportsThemAsTheTimerScreenReadsThem) {
    AirCleanerState state;
    state.apply("01", "1");
    ASSERT_EQ(state.apply("04", "1230"), AirCleanerState::Outcome::Changed);
    auto f = fields(state);
    EXPECT_EQ(f[2], "1");
    EXPECT_EQ(f[3], "0C1E");   // 12 and 30, two hexadecimal digits each
    EXPECT_EQ(f[15], "AFC8");  // 45000 seconds left

    state.apply("04", "0000");
    f = fields(state);
    EXPECT_EQ(f[2], "0");
    EXPECT_EQ(f[15], "0");
}

// Timer 0001 is 60 seconds. The first 30-second tick leaves 30, and the second empties it, reports
// true and clears both power and the timer flag.
TEST(AirCleanerState, TimerRunsOutAndSwitchesTheDeviceOff) {
    AirCleanerState state;
    state.apply("01", "1");
    state.apply("04", "0001");
    EXPECT_FALSE(state.tick(30));
    EXPECT_EQ(state.countdownSeconds, 30);
    EXPECT_TRUE(state.tick(30));
    EXPECT_FALSE(state.power);
    EXPECT_FALSE(state.timerRunning);
}

// Switching off clears a running timer as well as its countdown.
TEST(AirCleanerState, SwitchingOffStopsTheTimer) {
    AirCleanerState state;
    state.apply("01", "1");
    state.apply("04", "0100");
    state.apply("01", "0");
    EXPECT_FALSE(state.timerRunning);
    EXPECT_EQ(state.countdownSeconds, 0);
}

// Sleep is no trap: switching off and on again wakes the fan at the level it last ran at, and smart
// mode wakes it at a level of its own choosing for the air. Awake, neither changes the level.
TEST(AirCleanerState, SleepEndsAsARealAirCleanersDoes) {
    AirCleanerState state;
    state.apply("01", "1");
    state.apply("02", "4");
    state.apply("02", "0");
    state.apply("01", "0");
    EXPECT_EQ(fields(state)[1], "0") << "switching off leaves the level";
    state.apply("01", "1");
    EXPECT_EQ(fields(state)[1], "4") << "switching on again wakes it at its last level";
    state.apply("01", "1");
    EXPECT_EQ(fields(state)[1], "4");

    // Waking into smart mode picks the level from PM2.5. On a five-level model, 20 gives 1, 60
    // gives 2, 120 gives 3 and 300 gives 5. On a three-level model, 300 is capped at 3 and 35
    // gives 1.
    struct Case {
        const char* type;
        int pm25;
        const char* level;
    } cases[] = {{"1", 20, "1"}, {"1", 60, "2"}, {"1", 120, "3"}, {"1", 300, "5"}, {"3", 300, "3"}, {"3", 35, "1"}};
    for (const auto& c : cases) {
        AirCleanerState asleep(1, AirCleanerState::fanLevelsForType(c.type));
        asleep.apply("01", "1");
        asleep.apply("02", "0");
        asleep.pm25 = c.pm25;
        asleep.apply("05", "1");
        EXPECT_EQ(fields(asleep)[1], c.level) << "type " << c.type << ", PM2.5 " << c.pm25;
        asleep.apply("05", "0");
        EXPECT_EQ(fields(asleep)[1], c.level) << "smart mode off leaves the level it chose";
    }

    AirCleanerState awake;
    awake.apply("01", "1");
    awake.apply("02", "5");
    awake.pm25 = 10;
    awake.apply("05", "1");
    EXPECT_EQ(fields(awake)[1], "5") << "an awake fan keeps its level";
}

// 2000 ticks of 10 seconds, about 5.5 hours, must keep every reading inside fixed bounds at every
// step, not only at the end.
TEST(AirCleanerState, AirValuesDriftWithinPlausibleBounds) {
    AirCleanerState state(7);
    state.apply("01", "1");
    state.apply("02", "5");
    int start = state.pm25;
    for (int i = 0; i < 2000; ++i) {
        state.tick(10);
        ASSERT_GE(state.pm25, 3);
        ASSERT_LE(state.pm25, 500);
        ASSERT_GE(state.temperature, 10);
        ASSERT_LE(state.temperature, 40);
        ASSERT_GE(state.humidity, 15);
        ASSERT_LE(state.humidity, 95);
    }
    EXPECT_LT(state.pm25, start);  // a running fan cleans the air
}

}  // namespace
