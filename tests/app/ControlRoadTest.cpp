// The control road on loopback: the program launched with its own delegate against the local
// cloud (weather "大雪-暴雪"), its broker and a simulated type "5" air cleaner whose switch-off
// timer runs ten times as fast. Signed in, the demo device is opened; on each tab a tap goes to the
// device and the screen shows the new state only when the device's status comes back; the timer is
// started, counts, is stopped, and runs out on the device and on the screen; the device drops off
// the broker mid-control and comes back; the broker itself stops and comes back with a tab open.
#include <gtest/gtest.h>

#include "app/Classes/Control/LHLiveFeed.h"
#include "app/Classes/DeviceList/LHDeviceListVC.h"
#include "app/Classes/Login/LHLoginViewController.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHMaincontrollerVC.h"
#include "app/Classes/Other/AppDelegate.h"
#include "app/Classes/Other/TaBar/LHTabBarController.h"
#include "app/Linux/Identity.h"
#include "platform/Locale.h"
#include "platform/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "sdk/API/VLAPI.h"
#include "sdk/Tool/VLMqtt.h"
#include "tests/support/RoadTest.h"
#include "tests/support/ScreenHarness.h"

namespace {

constexpr const char* kMobile = "13800000000";
constexpr const char* kPassword = "demo-pass-1";
constexpr const char* kDevice = "105B0000000000A1";
constexpr const char* kDeviceKey = "demo-device-key";

class ControlRoadTest : public localcloudtest::RoadTest<testsupport::ScreenHarness> {
protected:
    ControlRoadTest() : RoadTest(programIdentity()) {}
    void SetUp() override {
        RoadTest::SetUp();
        peers.startBroker();
        peers.startCloud({"--test-endpoints", "1", "--weather", "大雪-暴雪", "--temperature", "-2"});
        peers.client().makeAccountWithDevice(kMobile, kPassword, kDevice, kDeviceKey, "5");
        localcloudtest::DeviceOptions options;
        options.type = "5";
        // Ten times as fast: a minute runs out in six seconds, slow enough that the screen's own
        // count (virtual time) stays well ahead of the device's on a loaded machine.
        options.timeScale = 10;
        device = peers.startDevice(kDevice, kDeviceKey, options);
        ASSERT_TRUE(deviceJoined(1)) << peers.logs();
        peers.exportSdkEnvironment();
    }

    bool until(const std::function<bool()>& condition, double seconds = 20.0) {
        return testsupport::pumpUntil(condition, seconds);
    }
    // Launches, signs in and opens the demo device: the main control screen in front.
    void openDemoDevice() {
        ASSERT_TRUE(launch(std::make_shared<AppDelegate>()));
        auto login = std::dynamic_pointer_cast<LHLoginViewController>(navigationStack().at(0));
        ASSERT_TRUE(login);
        window()->layoutIfNeeded();
        type(login->userNameField.lock(), kMobile);
        type(login->passwordField.lock(), kPassword);
        ASSERT_TRUE(tapText("Sign in"));
        ASSERT_TRUE(until([&] { return navigationStack().size() == 2; })) << peers.logs();
        auto list = std::dynamic_pointer_cast<LHDeviceListVC>(navigationStack().at(1));
        ASSERT_TRUE(list);
        ASSERT_TRUE(until([&] { return list->deviceArr.size() == 1 && list->deviceArr[0]->online; })) << peers.logs();
        advance(1.1);
        ASSERT_TRUE(tapRow(list->tableView.lock(), {0, 0}));
        main = std::dynamic_pointer_cast<LHMaincontrollerVC>(navigationStack().back());
        ASSERT_TRUE(main);
        ASSERT_TRUE(until([] { return VLMqtt::isConnected(); })) << peers.logs();
    }
    std::shared_ptr<LHTabBarController> openTab(int tag) {
        window()->layoutIfNeeded();
        EXPECT_TRUE(tap(main->view()->viewWithTag(tag)));
        auto nav = main->navigationController();
        return std::dynamic_pointer_cast<LHTabBarController>(nav->topViewController());
    }
    void tapTab(const std::shared_ptr<LHTabBarController>& area, size_t index) {
        window()->layoutIfNeeded();
        ASSERT_TRUE(tap(area->customTabBar->subviews().at(index)));
        advance(0.1);
    }
    // Waits until the cloud lists the device as online (or offline). The cloud hears the device come
    // and go from the broker as the phone does, and may hear it just after the phone.
    bool cloudSeesDevice(bool online) {
        return until([&] { return peers.client().deviceOnline(VLAPI::token().value_or(""), kDevice) == online; });
    }
    // The device takes commands once it has subscribed to them, just after it joins the broker, when
    // the cloud already counts it online: a command sent in between would be lost, on a loaded
    // machine too. Waits until it has joined `times` times.
    bool deviceJoined(size_t times) {
        return until([&] {
            return testsupport::occurrences(peers.deviceLog(device), std::string(kDevice) + " online") >= times;
        });
    }
    // A message shown goes before the next tap.
    void waitOutMessage() { advance(1.5); }
    // The phone's push client tries again on the test's clock: it moves on in small steps while
    // the peers work in real time, until `condition` holds.
    bool untilAdvancing(const std::function<bool()>& condition, double seconds = 30.0) {
        for (double waited = 0; waited < seconds; waited += 0.25) {
            advance(0.25);
            if (until(condition, 0.25)) return true;
        }
        return false;
    }
    // The device's log line of a control it took (or refused).
    bool deviceTook(const std::string& line) { return peers.waitForDeviceLog(device, "control " + line, 20.0); }
    // Commands the device heard, not counting status queries.
    size_t controlLines() {
        std::string log = peers.deviceLog(device);
        size_t count = 0;
        for (size_t at = log.find("control S"); at != std::string::npos; at = log.find("control S", at + 1)) {
            if (log.compare(at, 15, "control S00 -1\n") != 0) ++count;
        }
        return count;
    }

    std::size_t device = 0;
    std::shared_ptr<LHMaincontrollerVC> main;
};

TEST_F(ControlRoadTest, EachTabControlsTheDeviceAndShowsWhatItReports) {
    openDemoDevice();
    // The weather of the cloud's one place, in English, then in Chinese.
    ASSERT_TRUE(until([&] { return main->tianqi.lock()->text() == "heavy-snow"; })) << peers.logs();
    EXPECT_EQ(main->didianLabel.lock()->text(), "Shenzhen");
    EXPECT_EQ(main->shiwenLabel.lock()->text(), "-2℃");
    platform::Locale::setPreferredLanguages({"zh-Hans-CN"});
    main->gettianqi();
    ASSERT_TRUE(until([&] { return main->tianqi.lock()->text() == "大雪-暴雪"; })) << peers.logs();
    EXPECT_EQ(main->didianLabel.lock()->text(), "深圳");
    platform::Locale::setPreferredLanguages({"en-GB"});
    EXPECT_TRUE(deviceTook("S00 -1"));
    auto status = LHDeviceStatus::sharedDeviceStatus();
    ASSERT_TRUE(until([&] { return status->s00Array.size() == 16; })) << peers.logs();

    // Power: the simulator starts switched off; on, off and on again.
    auto area = openTab(5);
    auto power = area->powerVC;
    auto onPicture = platform::Image::imageNamed(LHPowerVC::kOnImage);
    auto offPicture = platform::Image::imageNamed(LHPowerVC::kOffImage);
    ASSERT_FALSE(status->isOn);
    EXPECT_EQ(power->powerBtn.lock()->currentBackgroundImage(), offPicture);
    for (bool on : {true, false, true}) {
        // (That nothing changes before the device's status comes is shown with a scripted peer: here
        // the status may come back within the tap's own turn of the run loop.)
        ASSERT_TRUE(tap(power->powerBtn.lock()));
        auto shows = on ? onPicture : offPicture;
        ASSERT_TRUE(until([&] { return power->powerBtn.lock()->currentBackgroundImage() == shows; })) << peers.logs();
        EXPECT_EQ(power->textLB.lock()->text(), on ? "Tap to switch off" : "Tap to switch on");
        EXPECT_TRUE(deviceTook(std::string("S01 ") + (on ? "1" : "0")));
    }

    // Smart mode on: the wind tab alerts, the timer is covered.
    tapTab(area, 3);
    auto smart = area->smartModelVC;
    ASSERT_TRUE(tap(smart->smartBtn.lock()));
    ASSERT_TRUE(until([&] { return smart->smartLabel.lock()->text() == "Tap to turn smart mode off"; }))
        << peers.logs();
    EXPECT_EQ(smart->PM25LB.lock()->text()->rfind("PM2.5   ", 0), 0u);
    tapTab(area, 2);
    size_t before = controlLines();
    ASSERT_TRUE(tap(area->windSpeedVC->speedBtn.lock()));
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message, "Not available in smart mode");
    ASSERT_TRUE(tapAlertButton("OK"));
    tapTab(area, 1);
    EXPECT_FALSE(area->timingVC->clearView->isHidden());
    EXPECT_FALSE(area->timingVC->startBtn.lock()->isEnabled());
    // Smart mode off again.
    tapTab(area, 3);
    ASSERT_TRUE(tap(smart->smartBtn.lock()));
    ASSERT_TRUE(until([&] { return smart->smartLabel.lock()->text() == "Tap to turn smart mode on"; })) << peers.logs();
    EXPECT_EQ(controlLines(), before + 1) << "the alert sent nothing";

    // Fan: the next of three levels, then sleep by a long press.
    tapTab(area, 2);
    auto wind = area->windSpeedVC;
    ASSERT_EQ(wind->fanLevel, 2);
    ASSERT_TRUE(tap(wind->speedBtn.lock()));
    ASSERT_TRUE(until([&] { return wind->fanLevel == 3; })) << peers.logs();
    EXPECT_EQ(wind->speedBtn.lock()->currentBackgroundImage(), platform::Image::imageNamed("三级"));
    ASSERT_TRUE(tap(wind->speedBtn.lock()));
    ASSERT_TRUE(until([&] { return wind->fanLevel == 1; })) << "type 5 has three levels: 3 -> 1";
    longPress(wind->speedBtn.lock(), 2.5);
    ASSERT_TRUE(until([&] { return wind->fanLevel == 0; })) << peers.logs();
    EXPECT_EQ(wind->sleepTipsLabel.lock()->text(), "Sleep mode");
    EXPECT_TRUE(status->isSleepMode);
    ASSERT_TRUE(tap(wind->speedBtn.lock()));
    ASSERT_TRUE(until([&] { return wind->fanLevel == 0; }));
    longPress(wind->speedBtn.lock(), 1.0);  // a tap at sleep: nothing
    platform::RunLoop::runFor(0.5);
    EXPECT_EQ(wind->fanLevel, 0);

    // Each function of a type "5" model, on and off.
    tapTab(area, 0);
    auto functions = area->funcionVC;
    for (long tag = 1; tag <= 4; ++tag) {
        auto button = functions->buttonForTag(tag);
        ASSERT_FALSE(button->isHidden()) << tag;
        ASSERT_TRUE(tap(button)) << tag;
        ASSERT_TRUE(until([&] { return button->isSelected(); })) << tag << peers.logs();
        ASSERT_TRUE(tap(button)) << tag;
        ASSERT_TRUE(until([&] { return !button->isSelected(); })) << tag << peers.logs();
    }
    EXPECT_TRUE(functions->jingdianBtn.lock()->isHidden());

    // The device drops off the broker: said at once, the power tab shows it, nothing goes out.
    tapTab(area, 4);
    peers.dropDevice(device);
    ASSERT_TRUE(until([&] { return !status->isOnlind; })) << peers.logs();
    EXPECT_EQ(hudMessage(), "The device is offline");
    EXPECT_EQ(power->powerBtn.lock()->currentBackgroundImage(), offPicture);
    waitOutMessage();
    before = controlLines();
    for (size_t tab : {4u, 0u, 2u}) {
        tapTab(area, tab);
        if (tab == 4) tap(power->powerBtn.lock());
        if (tab == 0) tap(functions->liziImage.lock());
        if (tab == 2) tap(wind->speedBtn.lock());
        EXPECT_EQ(hudMessage(), "The device is offline") << tab;
        waitOutMessage();
    }
    platform::RunLoop::runFor(0.5);
    EXPECT_EQ(controlLines(), before);
    // Back: said, and the power tab works again.
    tapTab(area, 4);
    peers.returnDevice(device);
    ASSERT_TRUE(until([&] { return status->isOnlind; })) << peers.logs();
    EXPECT_EQ(hudMessage(), "The device is online");
    EXPECT_EQ(power->powerBtn.lock()->currentBackgroundImage(), onPicture);
    waitOutMessage();
    ASSERT_TRUE(cloudSeesDevice(true)) << peers.logs();
    ASSERT_TRUE(deviceJoined(2)) << peers.logs();
    ASSERT_TRUE(tap(power->powerBtn.lock()));
    ASSERT_TRUE(until([&] { return power->powerBtn.lock()->currentBackgroundImage() == offPicture; })) << peers.logs();
}

TEST_F(ControlRoadTest, TheTimerStartsCountsStopsAndRunsOutOnTheDeviceAndOnTheScreen) {
    openDemoDevice();
    auto area = openTab(2);
    auto timer = area->timingVC;
    auto label = timer->countDownlabel.lock();
    auto picker = timer->pickerView.lock();
    auto status = LHDeviceStatus::sharedDeviceStatus();
    ASSERT_TRUE(until([&] { return status->s00Array.size() == 16; })) << peers.logs();
    // Off (as the simulator starts) the timer refuses.
    ASSERT_TRUE(turnPicker(picker, 1, 30));
    ASSERT_TRUE(tap(timer->startBtn.lock()));
    EXPECT_EQ(hudMessage(), "The device is switched off");
    advance(1.5);
    tapTab(area, 4);
    ASSERT_TRUE(tap(area->powerVC->powerBtn.lock()));
    ASSERT_TRUE(until([&] { return status->isOn; })) << peers.logs();
    tapTab(area, 1);

    // Start 0:30 (30 minutes): the device runs it, the screen counts it down.
    ASSERT_TRUE(turnPicker(picker, 1, 30));
    ASSERT_TRUE(tap(timer->startBtn.lock()));
    ASSERT_TRUE(until([&] { return timer->havecountDown; })) << peers.logs();
    EXPECT_TRUE(deviceTook("S04 0030"));
    EXPECT_TRUE(label->counting());
    // The application's own countdown heard "countdown" with the cloud's reply, which may come
    // after the device's status.
    auto delegate = AppDelegate::globalDelegate();
    ASSERT_TRUE(delegate);
    ASSERT_TRUE(until([&] { return delegate->timer && delegate->timer->isValid(); })) << peers.logs();
    EXPECT_EQ(picker->selectedRowInComponent(1), 30);
    double left = label->countDownTime();
    EXPECT_GT(left, 0);
    EXPECT_LE(left, 1800);
    // The screen counts a second of its own: the device counts in real time, so a status of the
    // device's heard in that second rightly starts the count again from what it says; such a second
    // is tried again.
    bool counted = false;
    for (int tries = 0; tries < 10 && !counted; ++tries) {
        auto heard = status->s00HeardAt;
        double before = label->countDownTime() - label->elapsed();
        advance(1);
        if (status->s00HeardAt != heard) continue;
        EXPECT_LT(label->countDownTime() - label->elapsed(), before);
        counted = true;
    }
    EXPECT_TRUE(counted) << "a status of the device's came in every second of ten";
    // Stop.
    ASSERT_TRUE(tap(timer->pauseBtn.lock()));
    ASSERT_TRUE(until([&] { return !timer->havecountDown; })) << peers.logs();
    EXPECT_TRUE(deviceTook("S04 0000"));
    EXPECT_TRUE(until([&] { return !delegate->timer; })) << "and \"pause\"";
    // The count is cleared at once, nothing left to switch off; the clock shows the wheels again.
    EXPECT_FALSE(label->counting());
    EXPECT_EQ(label->text(), "00:30:00");
    advance(1);
    EXPECT_FALSE(label->counting());

    // 0:01 on the device, which runs it out in six seconds: it is off, the screen idle.
    ASSERT_TRUE(turnPicker(picker, 1, 1));
    ASSERT_TRUE(tap(timer->startBtn.lock()));
    ASSERT_TRUE(until([&] { return timer->havecountDown; })) << peers.logs();
    ASSERT_TRUE(until([&] { return !status->isOn; })) << peers.logs();
    EXPECT_TRUE(peers.waitForDeviceLog(device, "timer ran out, switched off"));
    EXPECT_FALSE(timer->havecountDown);
    advance(1);
    EXPECT_FALSE(label->counting());
    EXPECT_EQ(peers.deviceLog(device).find("control S01 0"), std::string::npos) << "the device did it alone";

    // On again, 0:05 (five device minutes, thirty real seconds): the screen's own count (virtual
    // time) ends first and switches the device off itself.
    tapTab(area, 4);
    ASSERT_TRUE(tap(area->powerVC->powerBtn.lock()));
    ASSERT_TRUE(until([&] { return status->isOn; })) << peers.logs();
    tapTab(area, 1);
    ASSERT_TRUE(turnPicker(picker, 1, 5));
    ASSERT_TRUE(tap(timer->startBtn.lock()));
    ASSERT_TRUE(until([&] { return timer->havecountDown; })) << peers.logs();
    // Moved on until the count has run out; a status the device reports meanwhile (every 10 real
    // seconds) starts it again from what the device says.
    for (int minute = 0; minute < 200 && timer->havecountDown; ++minute) {
        advance(60);
        platform::RunLoop::drain();
    }
    ASSERT_FALSE(timer->havecountDown) << peers.logs();
    ASSERT_TRUE(until([&] { return !status->isOn; })) << peers.logs();
    EXPECT_TRUE(deviceTook("S01 0"));
    std::string log = peers.deviceLog(device);
    EXPECT_EQ(log.find("timer ran out"), log.rfind("timer ran out")) << "only the first run ran out on the device";
}

}  // namespace

namespace {

// The broker stops with the power tab open: the cloud lists the device offline at once, and a tap
// it refuses as offline leaves the tab offline; the phone's own link is then down past its first
// attempts, and the tab says its state is not live and refuses taps with those words. The broker
// back, the tab asks for the state and shows the device live again; the tap works.
TEST_F(ControlRoadTest, TheBrokerStopsAndComesBackWithATabOpen) {
    openDemoDevice();
    auto status = LHDeviceStatus::sharedDeviceStatus();
    ASSERT_TRUE(until([&] { return status->s00Array.size() == 16; })) << peers.logs();
    auto area = openTab(5);
    auto power = area->powerVC;
    auto line = [&] {
        auto label = power->offlineNotice.lock();
        return label && !label->isHidden() ? label->text().value_or("") : std::string();
    };
    ASSERT_EQ(line(), "");
    ASSERT_TRUE(deviceJoined(1)) << peers.logs();

    peers.stopBroker();
    ASSERT_TRUE(cloudSeesDevice(false)) << peers.logs();
    size_t before = controlLines();
    ASSERT_TRUE(tap(power->powerBtn.lock()));
    ASSERT_TRUE(until([&] { return line() == "The device is offline"; })) << peers.logs();
    EXPECT_EQ(hudMessage(), "The device is offline");
    EXPECT_FALSE(status->isOnlind);
    waitOutMessage();

    ASSERT_TRUE(until([] { return !VLMqtt::isConnected(); })) << peers.logs();
    for (int second = 0; second <= LHLiveFeed::kGraceSeconds; ++second) advance(1);
    EXPECT_EQ(line(), "No live updates: reconnecting");
    EXPECT_EQ(power->textLB.lock()->text(), "No live updates: reconnecting");
    ASSERT_TRUE(tap(power->powerBtn.lock()));
    EXPECT_EQ(hudMessage(), "No live updates: reconnecting");
    waitOutMessage();

    peers.startBroker();
    ASSERT_TRUE(untilAdvancing([&] { return line().empty(); })) << line() << peers.logs();
    EXPECT_TRUE(status->isOnlind);
    ASSERT_TRUE(cloudSeesDevice(true)) << peers.logs();
    ASSERT_TRUE(deviceJoined(2)) << peers.logs();
    waitOutMessage();
    bool on = status->isOn;
    ASSERT_TRUE(tap(power->powerBtn.lock()));
    ASSERT_TRUE(until([&] { return status->isOn != on; })) << peers.logs();
    EXPECT_EQ(controlLines(), before + 1) << "only the last tap reached the device";
}

}  // namespace
