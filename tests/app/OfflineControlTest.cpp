// The device dropping off mid-control and coming back: every command refused with nothing sent
// until it is back, the power tab's offline picture at once while the others keep their last state,
// every screen saying so for as long as it lasts, and a control the cloud refuses as offline
// reported as a failure, on screen too. Malformed topics change nothing on any tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>

#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/app/ControlScreenTest.h"
#include "tests/support/SilentPeer.h"

namespace {

using apptest::ControlScreenTest;
using Control = ControlScreenTest::Control;

class OfflineControlTest : public ControlScreenTest {
protected:
    // A command a person gives on a tab: what brings the tab to where the command goes, the act, the
    // tab's own words for what failed (none: the part that failed is all it says), and whether the
    // tab waits for the reply under an overlay that covers it, its back button too.
    struct Command {
        const char* name;
        int tab;
        std::function<void()> prepare, act;
        std::optional<std::string> what;
        bool covers = false;
    };
    // The power tap, and every command of the timer tab: start, stop, and its own countdown's
    // switch-off. `area` is read when a command runs.
    std::vector<Command> commands(const std::shared_ptr<LHTabBarController>& area) {
        auto timer = [&area] { return area->timingVC; };
        return {
            {"power tap", 4, [] {}, [this, &area] { ASSERT_TRUE(tap(area->powerVC->powerBtn.lock())); }, std::nullopt},
            {"timer start", 1,
             [this, timer] {
                 deliver(statusTopic(fields()));
                 ASSERT_TRUE(turnPicker(timer()->pickerView.lock(), 1, 1));
             },
             [this, timer] { ASSERT_TRUE(tap(timer()->startBtn.lock())); }, "The timer could not be set", true},
            {"timer stop", 1,
             [this] {
                 deliver(statusTopic(fields({{2, "1"}, {3, "0001"}, {15, "3C"}})));
             },
             [this, timer] { ASSERT_TRUE(tap(timer()->pauseBtn.lock())); }, "The timer could not be stopped"},
            {"the timer's countdown reaching 0", 1,
             [this] {
                 deliver(statusTopic(fields({{2, "1"}, {3, "0001"}, {15, "1"}})));
             },
             [this] { advance(1); }, "The device could not be switched off"},
        };
    }
};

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

// The texts and controls that the offline line lies over on its screen (each named with its frame).
std::vector<std::string> coveredBy(const std::shared_ptr<platform::Label>& notice) {
    std::vector<std::string> covered;
    auto line = notice->convertRectToView(notice->bounds(), nullptr);
    std::function<void(const std::shared_ptr<platform::View>&)> visit = [&](const std::shared_ptr<platform::View>& v) {
        if (v == notice || v->isHidden() || v->alpha() == 0) return;
        auto label = std::dynamic_pointer_cast<platform::Label>(v);
        auto button = std::dynamic_pointer_cast<platform::Button>(v);
        if (label || std::dynamic_pointer_cast<platform::Control>(v)) {
            auto frame = v->convertRectToView(v->bounds(), nullptr);
            if (!frame.intersection(line).isEmpty()) {
                std::string name = label ? label->text().value_or("label")
                                         : (button ? button->currentTitle().value_or("button") : "control");
                covered.push_back(name + " (tag " + std::to_string(v->tag()) + ") at y " +
                                  std::to_string(frame.minY()) + "-" + std::to_string(frame.maxY()));
            }
            return;
        }
        for (const auto& sub : v->subviews()) visit(sub);
    };
    visit(notice->superview());
    return covered;
}

// The offline line lies over nothing a person reads or taps: on the main screen, on every tab, for
// every model's set of function cards, when the device goes offline while a tab is shown and when
// a tab comes into view offline; back online, the function cards are where they were.
TEST_F(OfflineControlTest, TheOfflineLineCoversNothingOnAnyScreen) {
    openRecord("5", fields());
    showMain();
    ASSERT_TRUE(waitForLink());
    auto area = openTab(1);
    auto functions = area->funcionVC;
    std::vector<platform::Rect> online;
    for (long tag = 1; tag <= 5; ++tag) online.push_back(functions->buttonForTag(tag)->frame());
    deliver(onlineTopic(false));
    advance(1.5);
    auto shows = [](const std::weak_ptr<platform::Label>& notice) {
        auto label = notice.lock();
        return label && !label->isHidden();
    };
    ASSERT_TRUE(shows(functions->offlineNotice));
    EXPECT_EQ(coveredBy(functions->offlineNotice.lock()), std::vector<std::string>{}) << "gone offline in front";
    // Every model's cards, as the tab lays them out for it: below the line, and all of each card
    // above the tab bar (the cards give up the line's room, never the bar's).
    auto bar = area->customTabBar->convertRectToView(area->customTabBar->bounds(), nullptr);
    for (const char* type : {"1", "3", "4", "5", "6", "another"}) {
        functions->typeID = type;
        functions->setButton();
        EXPECT_EQ(coveredBy(functions->offlineNotice.lock()), std::vector<std::string>{}) << "type " << type;
        for (long tag = 1; tag <= 5; ++tag) {
            auto card = functions->buttonForTag(tag);
            if (card->isHidden()) continue;
            EXPECT_LE(card->convertRectToView(card->bounds(), nullptr).maxY(), bar.minY())
                << "type " << type << " card " << tag;
        }
    }
    functions->typeID = "5";
    functions->setButton();
    const std::pair<int, std::function<std::weak_ptr<platform::Label>()>> tabs[] = {
        {1, [&] { return area->timingVC->offlineNotice; }},     {2, [&] { return area->windSpeedVC->offlineNotice; }},
        {3, [&] { return area->smartModelVC->offlineNotice; }}, {4, [&] { return area->powerVC->offlineNotice; }},
        {0, [&] { return area->funcionVC->offlineNotice; }},
    };
    for (const auto& [index, notice] : tabs) {
        tapTab(area, index);
        window()->layoutIfNeeded();
        ASSERT_TRUE(shows(notice())) << "tab " << index;
        EXPECT_EQ(coveredBy(notice().lock()), std::vector<std::string>{}) << "tab " << index;
    }
    // Back online, the cards take the room the line left.
    deliver(onlineTopic(true));
    advance(1.5);
    EXPECT_FALSE(shows(functions->offlineNotice));
    for (long tag = 1; tag <= 5; ++tag) {
        EXPECT_EQ(functions->buttonForTag(tag)->frame(), online.at(static_cast<size_t>(tag - 1))) << tag;
    }
    ASSERT_TRUE(tapBack(area->funcionVC));
    deliver(onlineTopic(false));
    window()->layoutIfNeeded();
    ASSERT_TRUE(shows(main->offlineNotice));
    EXPECT_EQ(coveredBy(main->offlineNotice.lock()), std::vector<std::string>{}) << "the main screen";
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
    // Each tab's control, the fan tab's hold among them: logged as a failure, never as a success, and
    // told on screen. The refusal is the device's offline word: the tab shows its offline line at
    // once, and the next command is refused with nothing sent, until the device is back.
    struct Case {
        const char* name;
        int tab;
        std::function<void()> act;
        const char* failed;
        const char* succeeded;
        std::function<std::weak_ptr<platform::Label>()> notice;
    };
    const Case cases[] = {
        {"smart tap", 3, [&] { ASSERT_TRUE(tap(area->smartModelVC->smartBtn.lock())); }, "控制失败", "控制成功",
         [&] { return area->smartModelVC->offlineNotice; }},
        {"power tap", 4, [&] { ASSERT_TRUE(tap(area->powerVC->powerBtn.lock())); }, "控制失败", "控制成功",
         [&] { return area->powerVC->offlineNotice; }},
        {"fan tap", 2, [&] { ASSERT_TRUE(tap(area->windSpeedVC->speedBtn.lock())); }, "操作失败", "操作成功",
         [&] { return area->windSpeedVC->offlineNotice; }},
        {"fan hold", 2, [&] { longPress(area->windSpeedVC->speedBtn.lock(), 2.5); }, "操作失败", "操作成功",
         [&] { return area->windSpeedVC->offlineNotice; }},
        {"function tap", 0, [&] { ASSERT_TRUE(tap(area->funcionVC->liziImage.lock())); }, "控制失败", "控制成功",
         [&] { return area->funcionVC->offlineNotice; }},
    };
    auto lineShows = [](const std::weak_ptr<platform::Label>& notice) {
        auto line = notice.lock();
        return line && !line->isHidden() && line->text() == "The device is offline";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tapTab(area, c.tab);
        deliver(onlineTopic(true));
        advance(1.5);
        settle();
        ASSERT_FALSE(lineShows(c.notice()));
        size_t before = sent().size();
        logged.clear();
        c.act();
        ASSERT_TRUE(waitForSent(before + 1));
        // The refusal travels back a moment later: waited for, whatever the machine is doing.
        pumpUntil([&] { return has(c.failed); });
        EXPECT_TRUE(has(c.failed));
        EXPECT_FALSE(has(c.succeeded));
        EXPECT_EQ(hudMessage(), "The device is offline");
        EXPECT_EQ(hudIcon(), "error.png");
        EXPECT_FALSE(LHDeviceStatus::sharedDeviceStatus()->isOnlind);
        EXPECT_TRUE(lineShows(c.notice()));
        advance(1.5);
        c.act();
        settle();
        EXPECT_EQ(sent().size(), before + 1) << "refused on the screen, as after the device's own word";
        EXPECT_EQ(hudMessage(), "The device is offline");
        advance(1.5);
    }
    platform::Log::setSink(nullptr);
}

// A control that fails says which part failed: the way to the cloud, the cloud (no answer in time,
// within the control's own time-out), its message service, the device, or the cloud's refusal; a tab
// with words of its own for what it could not do says that first.
TEST_F(OfflineControlTest, AFailedControlSaysWhichPartFailed) {
    openRecord("1", fields());
    showMain();
    auto area = openTab(5);
    ASSERT_TRUE(waitForSent(1));
    testsupport::SilentPeer silent;
    ::setenv("VELMORA_REQUEST_TIMEOUT", "60", 1);
    ::setenv("VELMORA_CONTROL_TIMEOUT", "1", 1);
    struct Case {
        const char* name;
        std::function<void()> cloud;
        const char* reason;
    };
    auto cloudAt = [](const std::string& host) {
        for (const char* name : {"VELMORA_API_HOST_TEST", "VELMORA_API_HOST_PRODUCTION"}) {
            ::setenv(name, host.c_str(), 1);
        }
    };
    testsupport::ClosedPort closedPort;
    std::string closed = closedPort.host();
    std::string hung = "127.0.0.1:" + std::to_string(silent.port());
    const Case cases[] = {
        {"refused", [&] { reply("/sensor/control", "10001"); }, "The server refused the command (code 10001)"},
        // (The screens' status queries are answered: the tab's offline line after a refusal is shown
        // elsewhere; here each command finds the device back online.)
        {"device offline",
         [&] {
             server->on("/v2.0/sensor/control", [](const testsupport::ReceivedRequest& request) {
                 bool query = request.form.count("sensor_id") && request.form.at("sensor_id") == kStatusQuery.sensor;
                 return testsupport::HttpsReply{
                     200, std::string(R"({"result_code":")") + (query ? "0" : "20004") + R"(","result_message":""})"};
             });
         },
         "The device is offline"},
        {"message service down", [&] { reply("/sensor/control", "50001"); },
         "The server cannot pass commands on to the device right now (code 50001)"},
        {"cloud out of reach", [&] { cloudAt(closed); }, "Cannot reach the server: the command was not sent"},
        {"cloud hung", [&] { cloudAt(hung); },
         "The server did not answer in time: the command may not have reached the device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.cloud();
        for (const auto& command : commands(area)) {
            SCOPED_TRACE(command.name);
            if (!LHDeviceStatus::sharedDeviceStatus()->isOnlind) {
                deliver(onlineTopic(true));
                advance(1.5);
            }
            tapTab(area, command.tab);
            advance(1.5);  // what the tab said as it came into view has gone
            command.prepare();
            command.act();
            std::string message = command.what ? *command.what + "\n" + c.reason : c.reason;
            EXPECT_TRUE(pumpUntil([&] { return hudMessage() == message; })) << hudMessage().value_or("(none)");
            EXPECT_EQ(hudIcon(), "error.png");
            advance(1.5);
        }
    }
    ::unsetenv("VELMORA_REQUEST_TIMEOUT");
    ::unsetenv("VELMORA_CONTROL_TIMEOUT");
}

// A failure that comes after its screen has gone is not put over the screen in front by then.
TEST_F(OfflineControlTest, AFailureWhoseScreenHasGoneIsOnlyLogged) {
    testsupport::LogCapture log;
    openRecord("1", fields());
    showMain();
    auto area = openTab(5);
    ASSERT_TRUE(waitForSent(1));
    struct Case {
        const char* name;
        std::function<void()> leave;
        bool back;
    };
    const Case cases[] = {
        {"another tab", [&] { tapTab(area, 3); }, false},
        {"back to the main screen", [&] { ASSERT_TRUE(tapBack(area->selectedViewController())); }, true},
    };
    auto failures = [&log] {
        auto lines = log.lines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("控制失败") != std::string::npos; });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& command : commands(area)) {
            SCOPED_TRACE(command.name);
            // (A tab under its overlay is left through the tab bar only.)
            if (c.back && command.covers) continue;
            if (navigation->topViewController() != area) area = openTab(5);
            reply("/sensor/control", "0");
            tapTab(area, command.tab);
            advance(1.5);
            command.prepare();
            // The command is held until its tab has gone, then refused; a screen's status query (the
            // tab's, or the main screen's as it comes back into view) is answered at once.
            std::promise<void> release;
            auto released = release.get_future().share();
            auto asked = std::make_shared<std::atomic<bool>>(false);
            server->on("/v2.0/sensor/control", [released, asked](const testsupport::ReceivedRequest& request) {
                if (request.form.count("sensor_id") && request.form.at("sensor_id") == kStatusQuery.sensor) {
                    return testsupport::HttpsReply{200, R"({"result_code":"0","result_message":""})"};
                }
                *asked = true;
                released.wait_for(std::chrono::seconds(20));
                return testsupport::HttpsReply{200, R"({"result_code":"10001","result_message":""})"};
            });
            auto before = failures();
            command.act();
            ASSERT_TRUE(pumpUntil([&] { return asked->load(); }));
            c.leave();
            release.set_value();
            ASSERT_TRUE(pumpUntil([&] { return failures() > before; }));
            platform::RunLoop::runFor(0.5);
            platform::RunLoop::drain();
            EXPECT_FALSE(hudMessage()) << "shown over another screen";
        }
    }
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
