#pragma once
// Tab 3 of the control area: one large button steps the fan to its next level on each tap, and a
// press of two seconds puts the device to sleep (level 0). Type "1" models have five levels, the
// others three. While smart mode is on the device chooses the fan itself and both gestures are
// refused with an alert. While the device is offline it says so under its header. Layout from its
// interface file "LHWindSpeedVC". Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

class LHWindSpeedVC : public platform::ViewController, public platform::AlertViewDelegate {
public:
    // The list must hold at least this many fields to be drawn.
    static constexpr size_t kShortestList = 15;
    static constexpr double kSleepPressSeconds = 2.0;

    LHWindSpeedVC();

    std::weak_ptr<platform::Button> speedBtn;
    std::weak_ptr<platform::Label> tipsLB, contentLB, sleepTipsLabel;
    std::weak_ptr<platform::Label> offlineNotice;
    // The level last drawn.
    int64_t fanLevel = 0;
    std::optional<std::string> typeID;
    std::optional<std::string> deviceID;
    std::vector<std::string> sourceArray;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void changeSpeed();
    void longTapAction(const std::shared_ptr<platform::GestureRecognizer>& recognizer);
    void updateUIWithArray(const std::vector<std::string>& list);
    void backButton();

    // The picture of a level; none where the picture stays as it was (levels 4 and 5 of a model
    // with three).
    static std::optional<std::string> pictureForLevel(int64_t level, const std::optional<std::string>& typeID);
    // The level a tap sends from `level`; none for level 0 (sleep: a tap does nothing) and for a
    // level the device cannot have.
    static std::optional<std::string> nextLevel(int64_t level, const std::optional<std::string>& typeID);

private:
    // The guards the tap and the press share; false when refused (message or alert shown).
    bool mayControl();
};
