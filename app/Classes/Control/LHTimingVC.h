#pragma once
// Tab 2 of the control area: a switch-off delay of up to 11:59 picked on two wheels and started on
// the device, which runs the timer and reports it (running flag, setting, seconds left). While it
// runs the screen counts down with it and offers to stop it; when its own count reaches zero it
// switches the device off itself. Unavailable (wheels covered, buttons off) in smart or sleep mode.
// Start and stop are announced to the application delegate ("countdown", "pause"). The countdown
// runs only while the screen is in view: each appearance draws the last status heard, its time left
// less the time since, and asks for a fresh one. While idle the clock shows the time on the wheels;
// the cover of an unavailable timer says why, a button that does nothing says why, and while the
// device is offline the screen says so under its header. Layout from its interface file
// "LHTimingVC". Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TimerLabel.h"
#include "platform/ui/ViewController.h"

class LHTimingVC : public platform::ViewController,
                   public platform::PickerViewDataSource,
                   public platform::PickerViewDelegate,
                   public platform::TimerLabelDelegate {
public:
    // The list must hold at least this many fields to be drawn.
    static constexpr size_t kShortestList = 16;
    // The longest time left the countdown shows (two digits of hours): a running timer that reports
    // more counts down from here.
    static constexpr int64_t kLongestShownSeconds = 99 * 3600 + 59 * 60 + 59;
    static constexpr double kRowHeight = 60;
    static constexpr const char* kStartImage = "启动.png";
    static constexpr const char* kStopImage = "暂停.png";

    LHTimingVC();

    std::weak_ptr<platform::View> topView;
    std::weak_ptr<platform::TimerLabel> timeLabel;  // not used
    std::weak_ptr<platform::PickerView> pickerView;
    std::weak_ptr<platform::ImageView> imageView;
    std::weak_ptr<platform::Button> startBtn, pauseBtn;
    std::weak_ptr<platform::Label> hourLB, kaijiLabel;
    std::weak_ptr<platform::TimerLabel> countDownlabel;
    std::weak_ptr<platform::Label> offlineNotice;

    std::vector<std::string> hourArray, minArrray;
    int64_t hourTime = 0, minsTime = 0;
    bool havecountDown = false;
    int64_t countDownValue = 0;
    std::shared_ptr<platform::View> clearView;
    // On the cover: why the timer is unavailable (smart mode or sleep mode).
    std::shared_ptr<platform::Label> unavailableLabel;
    std::optional<std::string> deviceID;
    std::vector<std::string> sourceArray;
    // The unit labels over the wheels, made once.
    std::shared_ptr<platform::Label> hourUnitLabel, minuteUnitLabel;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void start();
    void pause();
    void backButton();
    void getS00();
    void updateUIWithArray(const std::vector<std::string>& list);
    static std::string get10jinzhi(const std::string& text);
    void sendEndTiming();
    // true: the timer is unavailable (cover, buttons off, wheels at 0:00); false: idle.
    void noTimingWithisSmartMode(bool unavailable);

    // The timer setting of status field 3: two hexadecimal digits of hours, then two of minutes,
    // as the device reports them; a pair that is missing or no hexadecimal number reads 0.
    struct Setting {
        int64_t hours = 0, minutes = 0;
    };
    static Setting settingOf(const std::string& field);
    // Where the unit labels go on a screen of this size: hours, then minutes (x, y).
    static std::pair<platform::Point, platform::Point> unitLabelPlaces(platform::Size screen);

    long numberOfComponentsInPickerView(const std::shared_ptr<platform::PickerView>&) override { return 2; }
    long pickerViewNumberOfRowsInComponent(const std::shared_ptr<platform::PickerView>&, long component) override;
    double pickerViewRowHeightForComponent(const std::shared_ptr<platform::PickerView>&, long) override {
        return kRowHeight;
    }
    std::optional<std::string> pickerViewTitleForRow(const std::shared_ptr<platform::PickerView>&, long row,
                                                     long component) override;
    std::shared_ptr<platform::View> pickerViewViewForRow(const std::shared_ptr<platform::PickerView>& picker, long row,
                                                         long component,
                                                         const std::shared_ptr<platform::View>& reusingView) override;
    void pickerViewDidSelectRow(const std::shared_ptr<platform::PickerView>& picker, long row, long component) override;

    void timerLabelFinshedCountDownTimerWithTime(const std::shared_ptr<platform::TimerLabel>& label,
                                                 double countTime) override;

private:
    // Draws a status list heard `age` seconds ago: the seconds left are that much fewer now.
    void draw(const std::vector<std::string>& list, double age);
    // The clock of an idle timer: the time on the wheels, kept through a reset.
    void showChosenTime();
    // Turns the wheels to the hours and minutes, each one's row shown chosen.
    void selectRows(int64_t hours, int64_t minutes);
    void styleRow(const std::shared_ptr<platform::View>& row, bool chosen) const;
    // The row each wheel shows highlighted.
    long highlighted_[2] = {-1, -1};
};
