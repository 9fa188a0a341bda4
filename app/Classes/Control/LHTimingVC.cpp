/*
 * Runs the timer tab by keeping the wheels, the two buttons and the countdown label in step with
 * the device's status lists. Field 2 of a list is the running flag, field 3 the hexadecimal
 * setting and field 15 the seconds left. hourTime and minsTime hold the wheels' choice,
 * havecountDown whether the device is counting, and highlighted_ the row each wheel shows styled.
 * viewDidLoad builds the rows and the cover, and each viewWillAppear asks for a fresh status,
 * draws the cached one and then takes the push feed. Start sends command "04" with the time as
 * HHMM, stop sends "04" with "0000", and a countdown that ends with a nonzero time sends "01" with
 * "0".
 */
#include "app/Classes/Control/LHTimingVC.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Classes/Control/LHControlCommand.h"
#include "app/Classes/Control/LHControlHeader.h"
#include "app/Classes/Control/LHOfflineNotice.h"
#include "app/Classes/Control/LHTabStatus.h"
#include "app/Classes/Control/LHTimingVCInterface.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHStatusTopic.h"
#include "app/Classes/Other/MBProgressHUD+MJ.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"

namespace {

// The wheels' last rows.
constexpr int64_t kLastHour = 11, kLastMinute = 59;
// Colour of a chosen wheel row and of the unit labels.
const platform::Color kChosenColor = LH::colorWithR(0, 154, 56);

// Zero-pads to at least two digits: 7 gives "07" and 11 gives "11". It builds the wheel rows, the
// clock text and the "04" payload.
std::string twoDigits(int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value));
    return text;
}

}  // namespace

// Registers the "LHTimingVC" layout this controller is named after. The registration runs only
// once however many screens are made.
LHTimingVC::LHTimingVC() : platform::ViewController(std::string("LHTimingVC")) { LHTimingVCInterface::registerFile(); }

void LHTimingVC::viewDidLoad() {
    view()->setBackgroundColor(LH::colorWithR(237, 238, 239));
    hourTime = minsTime = 0;
    // There are 12 hour rows (00–11) and 60 minute rows (00–59), and each row's index equals its
    // value, which selectRows relies on.
    for (int64_t h = 0; h <= kLastHour; ++h) hourArray.push_back(twoDigits(h));
    for (int64_t m = 0; m <= kLastMinute; ++m) minArrray.push_back(twoDigits(m));
    if (auto b = startBtn.lock()) b->setTitle(platform::LocalizedString("start"), platform::ControlStateNormal);
    if (auto b = pauseBtn.lock()) b->setTitle(platform::LocalizedString("stop"), platform::ControlStateNormal);
    auto self = std::static_pointer_cast<LHTimingVC>(shared_from_this());
    if (auto picker = pickerView.lock()) {
        // The picker holds the screen only weakly as its data source and delegate.
        picker->setDataSource(std::weak_ptr<platform::PickerViewDataSource>(self));
        picker->setDelegate(std::weak_ptr<platform::PickerViewDelegate>(self));
    }
    auto label = countDownlabel.lock();
    if (label) label->setTimerType(platform::TimerLabelType::Timer);
    // The cover that keeps the wheels from turning while the timer is unavailable; it pales them
    // and says why.
    if (auto top = topView.lock()) {
        // The cover takes the panel's frame and is added to the panel's parent, so it lies over
        // the panel in the same coordinates.
        clearView = std::make_shared<platform::View>(top->frame());
        clearView->setBackgroundColor(platform::Color(1, 1, 1, 0.8));
        clearView->setHidden(true);
        // On a band of its own across the middle, where the chosen rows would be.
        unavailableLabel = std::make_shared<platform::Label>(
            platform::Rect{0, top->frame().height() / 2 - 30, top->frame().width(), 60});
        unavailableLabel->setBackgroundColor(platform::Color::whiteColor());
        unavailableLabel->setNumberOfLines(2);
        unavailableLabel->setTextAlignment(platform::TextAlignment::Center);
        unavailableLabel->setFont(platform::Font::boldSystemFontOfSize(17));
        unavailableLabel->setTextColor(LH::colorWithR(90, 90, 90));
        clearView->addSubview(unavailableLabel);
        if (auto parent = top->superview()) parent->addSubview(clearView);
    }
    if (label) {
        std::weak_ptr<platform::TimerLabel> weakLabel = label;
        // When a count ends, the label is reset.
        label->setEndedBlock([weakLabel](double) {
            if (auto l = weakLabel.lock()) l->reset();
        });
    }
}

// Only an exact screen height matches. For example, a 375 × 667 screen puts hours at (112.5, 160)
// and minutes at (267.5, 160). Any other height puts both labels at the origin.
std::pair<platform::Point, platform::Point> LHTimingVC::unitLabelPlaces(platform::Size screen) {
    double half = screen.width / 2;
    struct Place {
        double height, hourX, minuteX, y;
    };
    constexpr Place kPlaces[] = {{480, -70, 70, 130}, {568, -60, 70, 130}, {667, -75, 80, 160}, {736, -75, 85, 170}};
    for (const auto& p : kPlaces) {
        if (screen.height == p.height) return {{half + p.hourX, p.y}, {half + p.minuteX, p.y}};
    }
    return {{0, 0}, {0, 0}};
}

void LHTimingVC::viewWillAppear(bool) {
    // Made on the first appearance only, since hourUnitLabel stays set afterwards.
    if (!hourUnitLabel) {
        auto places = unitLabelPlaces(platform::Screen::mainScreen().bounds().size);
        auto make = [this](platform::Point at, const char* key) {
            auto label = std::make_shared<platform::Label>(platform::Rect{at.x, at.y, 50, 40});
            label->setTextAlignment(platform::TextAlignment::Center);
            label->setFont(platform::Font::systemFontOfSize(12));
            label->setTextColor(kChosenColor);
            label->setText(platform::LocalizedString(key));
            view()->addSubview(label);
            return label;
        };
        hourUnitLabel = make(places.first, "ShowH");
        minuteUnitLabel = make(places.second, "ShowM");
        // The cover lies over the labels too, and the offline notice over everything.
        if (clearView) view()->bringSubviewToFront(clearView);
        if (auto notice = offlineNotice.lock()) view()->bringSubviewToFront(notice);
    }
    if (auto l = kaijiLabel.lock()) l->setText(platform::LocalizedString("kaishiDaojishi"));
    if (auto label = countDownlabel.lock()) {
        label->setFont(
            platform::Font::fontWithName("DBLCDTempBlack", 50).value_or(platform::Font::systemFontOfSize(50)));
        // Set on each appearance so that a finished count calls
        // timerLabelFinshedCountDownTimerWithTime.
        label->setDelegate(std::static_pointer_cast<LHTimingVC>(shared_from_this()));
    }
    // The request comes first. Its answer arrives through the feed that is installed at the end of
    // this method.
    getS00();
    auto status = LHDeviceStatus::sharedDeviceStatus();
    // Smart or sleep mode wins over the cached list.
    if (status->isSmartMode || status->isSleepMode) {
        noTimingWithisSmartMode(true);
    } else if (status->s00HeardAt) {
        // The device's last known state until the fresh one asked for arrives.
        draw(status->s00Array, platform::Clock::now() - *status->s00HeardAt);
    }
    LHOfflineNotice::update(offlineNotice);
    // Installed last, so any list it delivers draws over the cached one.
    LHTabStatus::takeFeed(std::static_pointer_cast<LHTimingVC>(shared_from_this()), &LHTimingVC::updateUIWithArray);
}

void LHTimingVC::viewDidAppear(bool) {
    // The picker's own selection lines: the chosen row shows by its colour instead.
    if (auto picker = pickerView.lock(); picker && picker->subviews().size() > 2) {
        picker->subviews()[1]->setHidden(true);
        picker->subviews()[2]->setHidden(true);
    }
}

void LHTimingVC::viewWillDisappear(bool) {
    // A countdown out of sight would switch the device off from what it last heard: it stops, and
    // the next appearance draws the device's state again.
    if (havecountDown) {
        noTimingWithisSmartMode(false);
    } else if (auto label = countDownlabel.lock()) {
        label->pause();
        label->reset();
    }
}

void LHTimingVC::getS00() {
    // Asks the device for its full status with command "00" and "-1". The status itself comes back
    // on the feed; these callbacks only log.
    LHControlCommand::send(deviceID, "00", "-1", LHControlCommand::logSuccess("控制成功"),
                           LHControlCommand::logFailure("控制失败"));
}

std::string LHTimingVC::get10jinzhi(const std::string& text) { return LHStatusTopic::hexNumber(text); }

LHTimingVC::Setting LHTimingVC::settingOf(const std::string& field) {
    // A pair needs at least its first digit. "0A1E" gives 10 hours and 30 minutes, while "0A"
    // gives 10 hours and 0 minutes.
    auto pair = [&field](size_t at) -> int64_t {
        if (field.size() < at + 1) return 0;
        // Two digits hold at most FF.
        return static_cast<int64_t>(LHStatusTopic::hexValue(field.substr(at, 2), 0xFF));
    };
    return {pair(0), pair(2)};
}

// Lists from the feed are fresh, so their age is 0.
void LHTimingVC::updateUIWithArray(const std::vector<std::string>& list) { draw(list, 0); }

void LHTimingVC::draw(const std::vector<std::string>& list, double age) {
    // Field 15 is the last field read, so a list needs 16 fields.
    if (list.size() < kShortestList) return;
    auto status = LHDeviceStatus::sharedDeviceStatus();
    // A running timer reports seconds left: however many, it is shown running.
    auto reported = static_cast<int64_t>(LHStatusTopic::hexValue(list[15], kLongestShownSeconds));
    // Whole seconds since (a hair short of one counts as one: the clock's seconds are not exact).
    auto passed = static_cast<int64_t>(std::floor(age + 1e-3));
    // Never below zero: 5 s reported and 8 s passed gives 0.
    int64_t left = std::max<int64_t>(0, reported - passed);
    // The checks run in order: power off gives idle, then smart or sleep mode gives unavailable,
    // then a clear running flag gives idle.
    if (!status->isOn) return noTimingWithisSmartMode(false);
    if (status->isSmartMode || status->isSleepMode) return noTimingWithisSmartMode(true);
    if (!LHStatusTopic::isTrue(list[2])) return noTimingWithisSmartMode(false);

    auto label = countDownlabel.lock();
    auto start = startBtn.lock();
    auto stop = pauseBtn.lock();
    // Any count already running stops first, so a second status never starts a second count.
    if (label) {
        label->pause();
        label->reset();
    }
    countDownValue = left;
    // The wheels show the device's setting; what they cannot show is taken as their last row, so
    // that a start sends what the wheels show.
    auto setting = settingOf(list[3]);
    // For example, a setting of "0C3C" reads 12 hours and 60 minutes, which are clamped to 11 and
    // 59.
    hourTime = std::min(setting.hours, kLastHour);
    minsTime = std::min(setting.minutes, kLastMinute);
    selectRows(hourTime, minsTime);
    // The count runs only with seconds left, even when the running flag is set.
    bool counting = left != 0;
    // While counting, the stop button wears kStartImage and the start button kStopImage; idle, it
    // is the other way round.
    if (stop)
        stop->setBackgroundImage(platform::Image::imageNamed(counting ? kStartImage : kStopImage),
                                 platform::ControlStateNormal);
    if (start)
        start->setBackgroundImage(platform::Image::imageNamed(counting ? kStopImage : kStartImage),
                                  platform::ControlStateNormal);
    // A counting timer with no label draws no count.
    if (counting && label) {
        label->setCountDownTime(static_cast<double>(left));
        label->start();
    } else if (!counting) {
        showChosenTime();
    }
    havecountDown = counting;
    // Every drawn list leaves the cover hidden and both buttons on.
    if (clearView) clearView->setHidden(true);
    if (start) start->setEnabled(true);
    if (stop) stop->setEnabled(true);
}

void LHTimingVC::noTimingWithisSmartMode(bool unavailable) {
    countDownValue = 0;
    auto start = startBtn.lock();
    auto stop = pauseBtn.lock();
    // The stop button always shows kStopImage here. The start button shows kStartImage while idle,
    // and both buttons are disabled while unavailable.
    if (stop) stop->setBackgroundImage(platform::Image::imageNamed(kStopImage), platform::ControlStateNormal);
    if (start)
        start->setBackgroundImage(platform::Image::imageNamed(unavailable ? kStopImage : kStartImage),
                                  platform::ControlStateNormal);
    if (start) start->setEnabled(!unavailable);
    if (stop) stop->setEnabled(!unavailable);
    if (unavailable) {
        // Only an unavailable timer clears the wheels, so its clock reads 00:00:00. An idle timer
        // keeps the user's pick.
        hourTime = minsTime = 0;
        selectRows(0, 0);
    }
    // Idle, the clock shows what the wheels would start (none while unavailable).
    showChosenTime();
    if (clearView) clearView->setHidden(!unavailable);
    if (unavailable && unavailableLabel) {
        // Smart mode is checked first, so a device in both modes shows the smart-mode reason.
        bool smart = LHDeviceStatus::sharedDeviceStatus()->isSmartMode;
        unavailableLabel->setText(platform::LocalizedString(smart ? "timer_smart_mode" : "timer_sleep_mode"));
    }
    havecountDown = false;
}

void LHTimingVC::showChosenTime() {
    auto label = countDownlabel.lock();
    if (!label) return;
    label->pause();
    label->reset();
    // For example, 2 h 30 min sets 9000 s.
    label->setCountDownTime(static_cast<double>(hourTime * 3600 + minsTime * 60));
}

void LHTimingVC::selectRows(int64_t hours, int64_t minutes) {
    auto picker = pickerView.lock();
    if (!picker) return;
    // The row equals the value, because the rows were built from 0 upward.
    const long rows[2] = {static_cast<long>(hours), static_cast<long>(minutes)};
    for (long component = 0; component < 2; ++component) {
        picker->selectRow(rows[component], component, true);
        auto& previous = highlighted_[component];
        // styleRow ignores anything that is not a label, including no view at all.
        if (previous != rows[component]) styleRow(picker->viewForRow(previous, component), false);
        styleRow(picker->viewForRow(rows[component], component), true);
        previous = rows[component];
    }
}

long LHTimingVC::pickerViewNumberOfRowsInComponent(const std::shared_ptr<platform::PickerView>&, long component) {
    // Component 0 is the hours wheel; any other component counts as minutes.
    return static_cast<long>(component == 0 ? hourArray.size() : minArrray.size());
}

std::optional<std::string> LHTimingVC::pickerViewTitleForRow(const std::shared_ptr<platform::PickerView>&, long row,
                                                             long component) {
    const auto& rows = component == 0 ? hourArray : minArrray;
    // Rows outside the list get no title.
    if (row < 0 || row >= static_cast<long>(rows.size())) return std::nullopt;
    return rows[static_cast<size_t>(row)];
}

void LHTimingVC::styleRow(const std::shared_ptr<platform::View>& row, bool chosen) const {
    auto label = std::dynamic_pointer_cast<platform::Label>(row);
    if (!label) return;
    label->setTextColor(chosen ? kChosenColor : platform::Color::blackColor());
    // A chosen row is 25-point regular in green; a plain row is 18-point bold in black.
    label->setFont(chosen ? platform::Font::systemFontOfSize(25) : platform::Font::boldSystemFontOfSize(18));
}

std::shared_ptr<platform::View> LHTimingVC::pickerViewViewForRow(const std::shared_ptr<platform::PickerView>& picker,
                                                                 long row, long component,
                                                                 const std::shared_ptr<platform::View>& reusingView) {
    // A reused view is kept only when it is a label. A new label starts plain.
    auto label = std::dynamic_pointer_cast<platform::Label>(reusingView);
    if (!label) {
        label = std::make_shared<platform::Label>();
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setBackgroundColor(platform::Color::clearColor());
        styleRow(label, false);
    }
    label->setText(pickerViewTitleForRow(picker, row, component));
    return label;
}

void LHTimingVC::pickerViewDidSelectRow(const std::shared_ptr<platform::PickerView>& picker, long row, long component) {
    // Only the two wheels exist.
    if (component < 0 || component > 1) return;
    // One row per wheel shows chosen: the one chosen before goes back to the plain look.
    auto& previous = highlighted_[component];
    if (previous != row) styleRow(picker->viewForRow(previous, component), false);
    styleRow(picker->viewForRow(row, component), true);
    previous = row;
    auto title = pickerViewTitleForRow(picker, row, component);
    if (!title) return;
    int64_t hours = hourTime, minutes = minsTime;
    (component == 0 ? hours : minutes) = platform::textIntegerValue(*title);
    platform::Log::writef("hour==%lld,mins==%lld", static_cast<long long>(hours), static_cast<long long>(minutes));
    hourTime = hours;
    minsTime = minutes;
    // For example, 1 h 5 min gives 3900 s.
    countDownValue = minutes * 60 + hours * 3600;
    // Idle, the pick stays on the clock through a reset (the tab left, a status without a timer).
    if (!havecountDown) showChosenTime();
    // Writes the clock text directly, for example "01:05:00".
    if (auto label = countDownlabel.lock()) label->setText(twoDigits(hours) + ":" + twoDigits(minutes) + ":00");
}

void LHTimingVC::start() {
    if (!LHControlCommand::passes(LHControlCommand::Guards::OnlineAndOn)) return;
    // A start of 0:00 is refused, and so is one while the device is counting.
    if (hourTime == 0 && minsTime == 0) {
        MJ::showError(platform::LocalizedString("CountDown_TimeNotZero"));
        return;
    }
    if (havecountDown) {
        MJ::showError(platform::LocalizedString("timer_running"));
        return;
    }
    auto shown = view();
    // The spinner stays until either callback hides it. The weak view lets those callbacks outlive
    // the screen.
    platform::ProgressHUD::showHUDAddedTo(shown, true);
    std::weak_ptr<platform::View> weakView = shown;
    auto hide = [weakView] {
        if (auto v = weakView.lock()) platform::ProgressHUD::hideHUDForView(v, true);
    };
    LHControlCommand::send(
        deviceID, "04", twoDigits(hourTime) + twoDigits(minsTime),
        [hide] {
            hide();
            platform::Log::write("控制成功");
            // Posted only on success. The screen itself changes when the next status arrives.
            platform::NotificationCenter::defaultCenter()->post("countdown");
        },
        [hide, failed = LHControlCommand::reportFailure(
                   "控制失败", weak_from_this(), platform::LocalizedString("dataFile"))](const platform::Error& error) {
            hide();
            failed(error);
        });
}

void LHTimingVC::pause() {
    if (!LHControlCommand::passes(LHControlCommand::Guards::OnlineAndOn)) return;
    // With no count running there is nothing to stop.
    if (!havecountDown) {
        MJ::showError(platform::LocalizedString("timer_not_running"));
        return;
    }
    sendEndTiming();
}

void LHTimingVC::sendEndTiming() {
    // "0000" is a setting of 0 hours and 0 minutes.
    LHControlCommand::send(
        deviceID, "04", "0000",
        [] {
            platform::Log::write("发送/S04/1/0000成功");
            platform::NotificationCenter::defaultCenter()->post("pause");
        },
        LHControlCommand::reportFailure("控制失败", weak_from_this(), platform::LocalizedString("controllerFaile")));
}

void LHTimingVC::timerLabelFinshedCountDownTimerWithTime(const std::shared_ptr<platform::TimerLabel>&,
                                                         double countTime) {
    // The screen goes idle whatever time the label reports.
    noTimingWithisSmartMode(false);
    platform::Log::writef("%f", countTime);
    // A zero time sends nothing.
    if (countTime != 0) {
        // The error on a line of its own, then the failure as every control reports it.
        LHControlCommand::send(deviceID, "01", "0", LHControlCommand::logSuccess("控制成功"),
                               [logError = LHControlCommand::logFailure("%@"),
                                failed = LHControlCommand::reportFailure("控制失败", weak_from_this(),
                                                                         platform::LocalizedString("laijishibai"))](
                                   const platform::Error& error) {
                                   logError(error);
                                   failed(error);
                               });
    }
    platform::Log::write("倒计时结束");
}

// The header helper handles leaving the tab.
void LHTimingVC::backButton() { LHControlHeader::leave(*this); }
