// The power and smart tabs: the air grade drawn from fields 9, 11 and 12, the commands each sends
// with its guards in order, the smart switch's look on and off, the power tab going offline at
// once, and lists too short to draw.
#include <gtest/gtest.h>

#include "platform/Locale.h"
#include "platform/Log.h"
#include "tests/app/ControlScreenTest.h"

namespace {

using apptest::ControlScreenTest;
using Control = ControlScreenTest::Control;

class PowerSmartTest : public ControlScreenTest {
protected:
    // Sets the record's flags, taps, and reads what went out and what was said: the control the
    // case expects is waited for, whatever else arrives first.
    struct Outcome {
        std::vector<Control> sent;
        std::optional<std::string> message;
    };
    Outcome tapWith(const std::shared_ptr<platform::View>& button, bool online, bool on, bool smart,
                    const std::vector<Control>& expected) {
        auto status = LHDeviceStatus::sharedDeviceStatus();
        status->isOnlind = online;
        status->isOn = on;
        status->isSmartMode = smart;
        size_t before = sent().size();
        EXPECT_TRUE(tap(button));
        Outcome out;
        out.message = hudMessage();
        for (const auto& control : expected) EXPECT_TRUE(waitForControl(control, before)) << control.sensor;
        settle();
        out.sent = sentSince(before);
        advance(1.5);  // the message goes
        return out;
    }
};

// Each reading as the device reports it, with its grade; a field that holds no number is shown as no
// reading and graded as nothing, never as a clean 0 and good air.
TEST_F(PowerSmartTest, EachReadingIsShownAsReportedAndAnUnreadableOneAsNone) {
    struct Row {
        const char* field9;
        const char* pm25;
        const char* grade;
        const char* picture;
    };
    const Row rows[] = {
        {"0", "0", "Good", "背景-3.png"},
        {"23", "35", "Good", "背景-3.png"},
        {"24", "36", "Moderate", "好.png"},
        {"32", "50", "Moderate", "好.png"},
        {"4B", "75", "Moderate", "好.png"},
        {"4C", "76", "Unhealthy", "中.png"},
        {"96", "150", "Unhealthy", "中.png"},
        {"97", "151", "Hazardous", "差.png"},
        {"151", "337", "Hazardous", "差.png"},
        {"3E8", "1000", "Hazardous", "差.png"},
        {"3E9", "1001", "Hazardous", "差.png"},
        {"1001", "4097", "Hazardous", "差.png"},
        {"FFFFFFFF", "4294967295", "Hazardous", "差.png"},
        {"0x4B", "75", "Moderate", "好.png"},
        // No number in the field: no reading, no grade.
        {"", "--", "--", LHSmartModelVC::kNoReadingImage},
        {"zz", "--", "--", LHSmartModelVC::kNoReadingImage},
        {" ", "--", "--", LHSmartModelVC::kNoReadingImage},
        {"-5", "--", "--", LHSmartModelVC::kNoReadingImage},
        {"0x", "--", "--", LHSmartModelVC::kNoReadingImage},
        {"FFFFFFFFFFFFFFFFFFFFFFFF", "--", "--", LHSmartModelVC::kNoReadingImage},
    };
    openRecord("1", fields());
    showMain();
    auto smart = openTab(4)->smartModelVC;
    ASSERT_TRUE(waitForLink());
    for (const auto& row : rows) {
        deliver(statusTopic(fields({{9, row.field9}, {11, "1A"}, {12, "32"}})));
        EXPECT_EQ(smart->PM25LB.lock()->text(), std::string("PM2.5   ") + row.pm25 + "ug/m³") << row.field9;
        EXPECT_EQ(smart->airLevelLB.lock()->text(), std::string("Air quality: ") + row.grade) << row.field9;
        EXPECT_TRUE(smart->backView.lock()->image()) << row.field9;
        EXPECT_EQ(smart->backView.lock()->image(), platform::Image::imageNamed(row.picture)) << row.field9;
        EXPECT_EQ(smart->tempLB.lock()->text(), "26℃");
        EXPECT_EQ(smart->humidityLB.lock()->text(), "Humidity 50%");
    }
    // Temperature and humidity, each on its own.
    const std::tuple<const char*, const char*, const char*, const char*> readings[] = {
        {"64", "64", "100℃", "Humidity 100%"},   {"65", "65", "101℃", "Humidity 101%"},
        {"FF", "C8", "255℃", "Humidity 200%"},   {"0", "0", "0℃", "Humidity 0%"},
        {"0x1A", "0x32", "26℃", "Humidity 50%"}, {"", "zz", "--℃", "Humidity --%"},
        {"zz", "", "--℃", "Humidity --%"},       {"1A", "", "26℃", "Humidity --%"}};
    for (const auto& [temperature, humidity, shownTemperature, shownHumidity] : readings) {
        deliver(statusTopic(fields({{11, temperature}, {12, humidity}})));
        EXPECT_EQ(smart->tempLB.lock()->text(), shownTemperature) << temperature;
        EXPECT_EQ(smart->humidityLB.lock()->text(), shownHumidity) << humidity;
        EXPECT_EQ(smart->PM25LB.lock()->text(), "PM2.5   35ug/m³") << "the other fields are read on their own";
    }
    const std::pair<std::optional<std::string>, int> grades[] = {
        {std::nullopt, 0}, {"-5", 0},  {"0", 0},   {"35", 0},   {"36", 1},        {"75", 1},
        {"76", 2},         {"150", 2}, {"151", 3}, {"1001", 3}, {"4294967295", 3}};
    for (const auto& [value, grade] : grades) EXPECT_EQ(LHSmartModelVC::getAirLevel(value), grade);
    EXPECT_EQ(LHSmartModelVC::get10jinzhi("4B"), "75");
}

// In Chinese too, the worst air is the worst grade and no reading has none.
TEST_F(PowerSmartTest, TheGradesInChinese) {
    platform::Locale::setPreferredLanguages({"zh-Hans-CN"});
    const std::tuple<const char*, const char*, const char*> rows[] = {{"3E9", "PM2.5   1001ug/m³", "空气质量 严重污染"},
                                                                      {"23", "PM2.5   35ug/m³", "空气质量 优"},
                                                                      {"zz", "PM2.5   --ug/m³", "空气质量 --"}};
    openRecord("1", fields());
    showMain();
    auto smart = openTab(4)->smartModelVC;
    ASSERT_TRUE(waitForLink());
    for (const auto& [field9, pm25, grade] : rows) {
        deliver(statusTopic(fields({{9, field9}})));
        EXPECT_EQ(smart->PM25LB.lock()->text(), pm25) << field9;
        EXPECT_EQ(smart->airLevelLB.lock()->text(), grade) << field9;
    }
}

TEST_F(PowerSmartTest, TheSmartTabDrawsTheOpenedRecordAndSkipsShortLists) {
    std::vector<std::string> logged;
    platform::Log::setSink([&](const std::string& line) { logged.push_back(line); });
    // The cloud record's list, as the list left it: smart on, fan 0.
    openRecord("1", fields({{1, "0"}, {4, "1"}, {9, "4B"}}));
    auto status = LHDeviceStatus::sharedDeviceStatus();
    status->isSmartMode = false;
    status->isSleepMode = false;
    showMain();
    auto smart = openTab(4)->smartModelVC;
    EXPECT_EQ(smart->PM25LB.lock()->text(), "PM2.5   75ug/m³");
    EXPECT_EQ(smart->smartLabel.lock()->text(), "Tap to turn smart mode off");
    EXPECT_TRUE(status->isSmartMode) << "the record follows the list drawn";
    EXPECT_TRUE(status->isSleepMode);

    // Fourteen fields (or fewer): nothing drawn, the fault logged.
    ASSERT_TRUE(waitForLink());
    auto fourteen = fields({{9, "97"}});
    fourteen.resize(14);
    deliver(statusTopic(fourteen));
    EXPECT_EQ(smart->PM25LB.lock()->text(), "PM2.5   75ug/m³");
    EXPECT_NE(std::find(logged.begin(), logged.end(), "全状态有误"), logged.end());
    auto fifteen = fields({{9, "97"}, {4, "0"}});
    fifteen.resize(15);
    deliver(statusTopic(fifteen));
    EXPECT_EQ(smart->PM25LB.lock()->text(), "PM2.5   151ug/m³");
    EXPECT_EQ(smart->smartLabel.lock()->text(), "Tap to turn smart mode on");
    platform::Log::setSink(nullptr);
}

TEST_F(PowerSmartTest, PowerCommandsAndTheirGuard) {
    openRecord("1", fields());
    showMain();
    auto power = openTab(5)->powerVC;
    // The link is up before the taps move time: one still opening when five seconds have passed
    // is ended as timed out, and the pushes below would find no client.
    ASSERT_TRUE(waitForLink());
    auto button = power->powerBtn.lock();
    struct Case {
        bool online, on;
        std::vector<Control> sent;
        std::optional<std::string> message;
    };
    // No power-on guard on this screen: it is the one that switches on.
    const Case cases[] = {{true, true, {{"01", "0"}}, std::nullopt},
                          {true, false, {{"01", "1"}}, std::nullopt},
                          {false, true, {}, "The device is offline"},
                          {false, false, {}, "The device is offline"}};
    for (const auto& c : cases) {
        auto out = tapWith(button, c.online, c.on, false, c.sent);
        EXPECT_EQ(out.sent, c.sent) << c.online << c.on;
        EXPECT_EQ(out.message, c.message) << c.online << c.on;
    }
    // The cloud's acceptance changes nothing on the screen; the device's own status does.
    auto onPicture = platform::Image::imageNamed(LHPowerVC::kOnImage);
    auto offPicture = platform::Image::imageNamed(LHPowerVC::kOffImage);
    deliver(onlineTopic(true));
    advance(1.5);  // "The device is online" goes
    deliver(statusTopic(fields({{0, "0"}})));
    ASSERT_EQ(button->currentBackgroundImage(), offPicture);
    size_t before = sent().size();
    ASSERT_TRUE(tap(button));
    ASSERT_TRUE(waitForControl({"01", "1"}, before));
    settle();
    EXPECT_EQ(sentSince(before), (std::vector<Control>{{"01", "1"}}));
    EXPECT_EQ(button->currentBackgroundImage(), offPicture);
    deliver(statusTopic(fields()));
    EXPECT_EQ(button->currentBackgroundImage(), onPicture);
}

TEST_F(PowerSmartTest, SmartCommandsAndTheirGuardsInOrder) {
    openRecord("1", fields());
    showMain();
    auto smart = openTab(4)->smartModelVC;
    auto button = smart->smartBtn.lock();
    struct Case {
        bool online, on, smart;
        std::vector<Control> sent;
        std::optional<std::string> message;
    };
    const Case cases[] = {{true, true, false, {{"05", "1"}}, std::nullopt},
                          {true, true, true, {{"05", "0"}}, std::nullopt},
                          {true, false, false, {}, "The device is switched off"},
                          {false, false, true, {}, "The device is offline"},
                          {false, true, false, {}, "The device is offline"}};
    for (const auto& c : cases) {
        auto out = tapWith(button, c.online, c.on, c.smart, c.sent);
        EXPECT_EQ(out.sent, c.sent) << c.online << c.on << c.smart;
        EXPECT_EQ(out.message, c.message) << c.online << c.on << c.smart;
    }
}

TEST_F(PowerSmartTest, TheSmartSwitchLooksOnAndOff) {
    openRecord("1", fields());
    showMain();
    auto smart = openTab(4)->smartModelVC;
    ASSERT_TRUE(waitForLink());
    auto button = smart->smartBtn.lock();
    auto grey = platform::Image::imageNamed("智能-1"), green = platform::Image::imageNamed("智能-2");
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(button->currentImage(), grey);
    auto offBorder = button->borderColor(), offFill = button->backgroundColor();
    deliver(statusTopic(fields({{4, "1"}})));
    EXPECT_TRUE(button->isSelected());
    EXPECT_EQ(button->currentImage(), green);
    EXPECT_FALSE(button->borderColor() == offBorder);
    EXPECT_FALSE(button->backgroundColor() == offFill);
    deliver(statusTopic(fields({{4, "0"}})));
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(button->currentImage(), grey);
    EXPECT_TRUE(button->borderColor() == offBorder);
}

TEST_F(PowerSmartTest, ThePowerTabGoesOfflineAtOnceAndBackWithTheDevice) {
    openRecord("1", fields());
    showMain();
    auto power = openTab(5)->powerVC;
    ASSERT_TRUE(waitForLink());
    auto button = power->powerBtn.lock();
    auto onPicture = platform::Image::imageNamed(LHPowerVC::kOnImage);
    auto offPicture = platform::Image::imageNamed(LHPowerVC::kOffImage);
    EXPECT_EQ(button->currentBackgroundImage(), onPicture);
    EXPECT_EQ(button->tag(), 1);
    deliver(onlineTopic(false));
    EXPECT_EQ(button->currentBackgroundImage(), offPicture);
    // No offer to switch off a device out of reach: the line under the button says why.
    EXPECT_EQ(power->textLB.lock()->text(), "The device is offline");
    EXPECT_LT(button->alpha(), 1.0);
    EXPECT_EQ(hudMessage(), "The device is offline");
    // Back online: drawn from the record, which kept its power state.
    advance(1.5);
    deliver(onlineTopic(true));
    EXPECT_EQ(hudMessage(), "The device is online");
    EXPECT_EQ(button->currentBackgroundImage(), onPicture);
    EXPECT_EQ(power->textLB.lock()->text(), "Tap to switch off");
    EXPECT_EQ(button->alpha(), 1.0);
    // Another device's word changes nothing.
    deliver(onlineTopic(false, kOtherDevice));
    EXPECT_EQ(button->currentBackgroundImage(), onPicture);
    EXPECT_TRUE(LHDeviceStatus::sharedDeviceStatus()->isOnlind);
}

}  // namespace
