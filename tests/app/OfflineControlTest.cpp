// The device dropping off mid-control and coming back: every command refused with nothing sent
// until it is back, the power tab's offline picture at once while the others keep their last state,
// every screen saying so for as long as it lasts, and a control the cloud refuses as offline
// reported as a failure, on screen too. Malformed topics change nothing on any tab.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "tests/app/ControlScreenTest.h"

namespace {

using apptest::ControlScreenTest;
using Control = ControlScreenTest::Control;

class OfflineControlTest : public ControlScreenTest {};

TEST_F(OfflineControlTest, OfflineMidControlRefusesEverythingUntilTheDeviceIsBack) {
    openRecord("5", fields({{5, "1"}, {9, "4B"}}));
    showMain();
    auto area = openTab(1);
    ASSERT_TRUE(waitForLink());
    ASSERT_TRUE(waitForSent(1));
    deliver(onlineTopic(false));
    EXPECT_EQ(hudMessage(), "The device is offline");
    EXPECT_FALSE(LHDeviceStatus::sharedDeviceStatus()->isOnlind);
    EXPECT_TRUE(area->funcionVC->liziImage.lock()->isSelected()) << "the last state stays";
    advance(1.5);

    // Every control of every tab: the message, nothing sent.
    std::vector<std::pair<int, std::function<void()>>> taps = {
        {0, [&] { tap(area->funcionVC->liziImage.lock()); }},
        {1, [&] { tap(area->timingVC->pauseBtn.lock()); }},
        {2, [&] { tap(area->windSpeedVC->speedBtn.lock()); }},
        {2, [&] { longPress(area->windSpeedVC->speedBtn.lock(), 2.5); }},
        {3, [&] { tap(area->smartModelVC->smartBtn.lock()); }},
        {4, [&] { tap(area->powerVC->powerBtn.lock()); }},
    };
    for (size_t i = 0; i < taps.size(); ++i) {
        tapTab(area, taps[i].first);
        taps[i].second();
        EXPECT_EQ(hudMessage(), "The device is offline") << i;
        advance(1.5);
    }
    settle();
    // The timer tab asked for the status as it came into view; no command went out.
    for (const auto& c : sent()) EXPECT_EQ(c, (Control{"00", "-1"}));
    // The smart tab kept its last drawing; the power tab shows the offline picture.
    EXPECT_EQ(area->smartModelVC->PM25LB.lock()->text(), "PM2.5   75ug/m³");
    EXPECT_EQ(area->powerVC->powerBtn.lock()->currentBackgroundImage(),
              platform::Image::imageNamed(LHPowerVC::kOffImage));

    // Back: said, and the power tab (in front) is drawn again at once.
    deliver(onlineTopic(true));
    EXPECT_EQ(hudMessage(), "The device is online");
    EXPECT_EQ(area->powerVC->powerBtn.lock()->currentBackgroundImage(),
              platform::Image::imageNamed(LHPowerVC::kOnImage));
    advance(1.5);
    size_t before = sent().size();
    ASSERT_TRUE(tap(area->powerVC->powerBtn.lock()));
    ASSERT_TRUE(waitForControl({"01", "0"}, before));
    EXPECT_EQ(sentSince(before), (std::vector<Control>{{"01", "0"}}));
}

TEST_F(OfflineControlTest, WhileOfflineEveryScreenSaysSoWhereThePersonLooks) {
    openRecord("5", fields({{9, "4B"}}));
    showMain();
    ASSERT_TRUE(waitForLink());
    auto says = [](const std::weak_ptr<platform::Label>& notice) {
        auto label = notice.lock();
        return label && !label->isHidden() && label->text() == "The device is offline";
    };
    EXPECT_FALSE(says(main->offlineNotice));
    deliver(onlineTopic(false));
    EXPECT_TRUE(says(main->offlineNotice)) << "the main screen, at once";
    EXPECT_TRUE(showsText("The device is offline"));
    advance(1.5);  // the passing message goes; the notice stays
    EXPECT_TRUE(says(main->offlineNotice));

    auto area = openTab(1);
    // Each tab's notice (made with its view, as it first comes into view).
    const std::pair<int, std::function<std::weak_ptr<platform::Label>()>> tabs[] = {
        {0, [&] { return area->funcionVC->offlineNotice; }},   {1, [&] { return area->timingVC->offlineNotice; }},
        {2, [&] { return area->windSpeedVC->offlineNotice; }}, {3, [&] { return area->smartModelVC->offlineNotice; }},
        {4, [&] { return area->powerVC->offlineNotice; }},
    };
    for (const auto& [index, notice] : tabs) {
        tapTab(area, index);
        EXPECT_TRUE(says(notice())) << "tab " << index;
        EXPECT_TRUE(showsText("The device is offline")) << "tab " << index;
    }
    // The power tab offers no switch it cannot make; the smart tab's last readings are not live.
    EXPECT_EQ(area->powerVC->textLB.lock()->text(), "The device is offline");
    EXPECT_LT(area->powerVC->powerBtn.lock()->alpha(), 1.0);
    EXPECT_EQ(area->smartModelVC->PM25LB.lock()->text(), "PM2.5   75ug/m³");
    EXPECT_LT(area->smartModelVC->PM25LB.lock()->alpha(), 1.0);

    // Back: the tab in front at once, the others as they come into view, the main screen too.
    deliver(onlineTopic(true));
    EXPECT_FALSE(says(area->powerVC->offlineNotice));
    EXPECT_EQ(area->powerVC->textLB.lock()->text(), "Tap to switch off");
    advance(1.5);
    for (const auto& [index, notice] : tabs) {
        tapTab(area, index);
        EXPECT_FALSE(says(notice())) << "tab " << index;
    }
    EXPECT_EQ(area->smartModelVC->PM25LB.lock()->alpha(), 1.0);
    ASSERT_TRUE(tapBack(area->powerVC));
    EXPECT_FALSE(says(main->offlineNotice));
}

TEST_F(OfflineControlTest, AControlTheCloudRefusesAsOfflineIsAFailure) {
    std::vector<std::string> logged;
    platform::Log::setSink([&](const std::string& line) { logged.push_back(line); });
    openRecord("5", fields());
    showMain();
    auto area = openTab(4);
    ASSERT_TRUE(waitForSent(1));
    reply("/sensor/control", "20004");
    auto has = [&](const std::string& prefix) {
        return std::any_of(logged.begin(), logged.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    // Each tab's tap: logged as a failure, never as a success, and told on screen.
    struct Case {
        int tab;
        std::function<std::shared_ptr<platform::View>()> button;
        const char* failed;
        const char* succeeded;
    };
    const Case cases[] = {
        {3, [&] { return area->smartModelVC->smartBtn.lock(); }, "控制失败", "控制成功"},
        {4, [&] { return area->powerVC->powerBtn.lock(); }, "控制失败", "控制成功"},
        {2, [&] { return area->windSpeedVC->speedBtn.lock(); }, "操作失败", "操作成功"},
        {0, [&] { return area->funcionVC->liziImage.lock(); }, "控制失败", "控制成功"},
    };
    for (const auto& c : cases) {
        tapTab(area, c.tab);
        settle();
        size_t before = sent().size();
        logged.clear();
        ASSERT_TRUE(tap(c.button())) << c.tab;
        ASSERT_TRUE(waitForSent(before + 1)) << c.tab;
        // The refusal travels back a moment later: waited for, whatever the machine is doing.
        pumpUntil([&] { return has(c.failed); });
        EXPECT_TRUE(has(c.failed)) << c.tab;
        EXPECT_FALSE(has(c.succeeded)) << c.tab;
        EXPECT_EQ(hudMessage(), "The device did not take the command") << c.tab;
        advance(1.5);
    }
    platform::Log::setSink(nullptr);
}

TEST_F(OfflineControlTest, MalformedTopicsChangeNothingOnAnyTab) {
    openRecord("5", fields({{5, "1"}, {9, "4B"}}));
    showMain();
    auto area = openTab(1);
    ASSERT_TRUE(waitForLink());
    const std::string device = kDevice;
    // (An empty topic never reaches a program: the MQTT library refuses the message.)
    const std::vector<std::string> topics = {
        "/",
        "////",
        "/" + device,
        "/" + device + "/S00",
        "/" + device + "/S00/1",
        "/" + device + "/S-1/1",
        "/" + device + "/S00/1/1,0,0",
        "/" + device + "/S00,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15",
        device + "/S00/1/0,0,0,0000,0,0,0,0,0,0,0,0,0,0,0,0",
        "/" + device + "/S-1/1/yes,",
    };
    auto status = LHDeviceStatus::sharedDeviceStatus();
    auto before = status->s00Array;
    for (int tab : {0, 1, 3}) {
        tapTab(area, tab);
        for (const auto& topic : topics) deliver(topic);
        EXPECT_TRUE(status->isOnlind) << tab;
        EXPECT_TRUE(status->isOn) << tab;
        EXPECT_EQ(status->s00Array, before) << tab;
    }
    EXPECT_TRUE(area->funcionVC->liziImage.lock()->isSelected());
    EXPECT_FALSE(area->timingVC->havecountDown);
    EXPECT_EQ(area->smartModelVC->PM25LB.lock()->text(), "PM2.5   75ug/m³");
    EXPECT_FALSE(hudMessage());
}

}  // namespace
