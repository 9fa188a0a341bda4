/*
 * Runs the fan speed tab: each status list sets the shared device's smart and sleep flags, the
 * button picture and the tip text. A tap steps the level with command "02", taking the next level
 * from kLevels by the model type read at load. A long press of kSleepPressSeconds sends level "0".
 * Both actions first pass mayControl, which needs the device online and on, and out of smart mode.
 */
#include "app/Classes/Control/LHWindSpeedVC.h"

#include "app/Classes/Control/LHControlCommand.h"
#include "app/Classes/Control/LHControlHeader.h"
#include "app/Classes/Control/LHOfflineNotice.h"
#include "app/Classes/Control/LHTabStatus.h"
#include "app/Classes/Control/LHWindSpeedVCInterface.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHStatusTopic.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/Screen.h"

namespace {

// Each row of kLevels is one fan level, and its index equals the level.
struct Level {
    const char* picture;      // none: the picture stays (a model with three levels)
    const char* fivePicture;  // the picture on a type "1" model
    const char* next;         // what a tap sends on a model with three levels
    const char* fiveNext;     // ... and on a type "1" model
};

// Fan levels 0 (sleep) to 5.
constexpr Level kLevels[] = {
    {"睡眠", "睡眠", nullptr, nullptr}, {"1级", "1级", "2", "2"},        {"2级", "2级", "3", "3"},
    {"三级", "三级", "1", "4"},         {nullptr, "四档切图", "1", "5"}, {nullptr, "五档切图", "1", "1"},
};

// Only an exact "1" has five levels; no type at all counts as three.
bool hasFiveLevels(const std::optional<std::string>& typeID) { return typeID == "1"; }

}  // namespace

LHWindSpeedVC::LHWindSpeedVC() : platform::ViewController(std::string("LHWindSpeedVC")) {
    LHWindSpeedVCInterface::registerFile();
}

void LHWindSpeedVC::viewDidLoad() {
    view()->setBackgroundColor(LH::colorWithR(237, 238, 239));
    if (auto l = tipsLB.lock()) l->setText(platform::LocalizedString("wind_tip_title"));
    if (auto l = contentLB.lock()) {
        l->setText(platform::LocalizedString("wind_tip"));
        if (platform::Screen::mainScreen().bounds().width() < 375) l->setFont(platform::Font::systemFontOfSize(13));
    }
    if (auto button = speedBtn.lock()) {
        auto press = std::make_shared<platform::LongPressGestureRecognizer>();
        press->setMinimumPressDuration(kSleepPressSeconds);
        std::weak_ptr<LHWindSpeedVC> weak = std::static_pointer_cast<LHWindSpeedVC>(shared_from_this());
        // The weak handle keeps the press from holding the screen.
        press->addTarget(weak, [weak](const std::shared_ptr<platform::GestureRecognizer>& r) {
            if (auto self = weak.lock()) self->longTapAction(r);
        });
        button->addGestureRecognizer(press);
    }
    // Read once at load, so a later type change is not seen by this screen.
    typeID = LHDeviceStatus::sharedDeviceStatus()->typeID;
}

void LHWindSpeedVC::viewWillAppear(bool) {
    // The cached status draws at once; the feed taken last brings fresh ones.
    sourceArray = LHDeviceStatus::sharedDeviceStatus()->s00Array;
    platform::Log::write("传进来的self.sourceArray:" + std::to_string(sourceArray.size()) + " fields");
    updateUIWithArray(sourceArray);
    LHOfflineNotice::update(offlineNotice);
    LHTabStatus::takeFeed(std::static_pointer_cast<LHWindSpeedVC>(shared_from_this()),
                          &LHWindSpeedVC::updateUIWithArray);
}

std::optional<std::string> LHWindSpeedVC::pictureForLevel(int64_t level, const std::optional<std::string>& typeID) {
    // A level outside 0–5 shows the sleep picture, for example 9.
    if (level < 0 || level > 5) return "睡眠";
    const auto& row = kLevels[level];
    const char* picture = hasFiveLevels(typeID) ? row.fivePicture : row.picture;
    // With no picture, the button keeps the one it has.
    if (!picture) return std::nullopt;
    return picture;
}

std::optional<std::string> LHWindSpeedVC::nextLevel(int64_t level, const std::optional<std::string>& typeID) {
    // Outside 0–5 there is no next level, so changeSpeed sends nothing.
    if (level < 0 || level > 5) return std::nullopt;
    const auto& row = kLevels[level];
    const char* next = hasFiveLevels(typeID) ? row.fiveNext : row.next;
    if (!next) return std::nullopt;
    return next;
}

void LHWindSpeedVC::updateUIWithArray(const std::vector<std::string>& list) {
    if (list.size() < kShortestList) return;
    auto status = LHDeviceStatus::sharedDeviceStatus();
    // Field 4 is the smart flag and field 1 the level. A false level field, or level 0, marks
    // sleep mode.
    status->isSmartMode = LHStatusTopic::isTrue(list[4]);
    status->isSleepMode = !LHStatusTopic::isTrue(list[1]);
    fanLevel = LHStatusTopic::wholeNumber(list[1]);
    auto tip = sleepTipsLabel.lock();
    if (tip) tip->setText(platform::LocalizedString("speed_tip"));
    if (auto picture = pictureForLevel(fanLevel, typeID); picture) {
        if (auto button = speedBtn.lock()) {
            button->setBackgroundImage(platform::Image::imageNamed(*picture), platform::ControlStateNormal);
        }
    }
    if (fanLevel == 0) {
        status->isSleepMode = true;
        if (tip) tip->setText(platform::LocalizedString("sleep_tip"));
    }
    // Tips take precedence in order: smart over sleep, and sleep over the plain speed tip.
    if (status->isSmartMode && tip) tip->setText(platform::LocalizedString("intelligent_tip"));
}

bool LHWindSpeedVC::mayControl() {
    // The online-and-on guard is checked before the smart-mode alert.
    if (!LHControlCommand::passes(LHControlCommand::Guards::OnlineAndOn)) return false;
    if (!LHDeviceStatus::sharedDeviceStatus()->isSmartMode) return true;
    auto alert = std::make_shared<platform::AlertView>(platform::LocalizedString("警告"),
                                                       platform::LocalizedString("当前模式下不可操作"),
                                                       std::static_pointer_cast<LHWindSpeedVC>(shared_from_this()),
                                                       platform::LocalizedString("确认"), std::vector<std::string>{});
    alert->show();
    return false;
}

void LHWindSpeedVC::changeSpeed() {
    if (!mayControl()) return;
    auto next = nextLevel(fanLevel, typeID);
    if (!next) {
        // Sleep: a tap does nothing. A level the device cannot have: nothing it could step from.
        if (fanLevel != 0) platform::Log::write("风速档位有误: " + std::to_string(fanLevel));
        return;
    }
    LHControlCommand::send(deviceID, "02", *next, LHControlCommand::logSuccess("操作成功"),
                           LHControlCommand::reportFailure("操作失败%@", weak_from_this()));
}

void LHWindSpeedVC::longTapAction(const std::shared_ptr<platform::GestureRecognizer>& recognizer) {
    // Once per press, when the two seconds are reached.
    if (recognizer->state() != platform::GestureRecognizerState::Began) return;
    if (!mayControl()) return;
    // "0" is level 0, which is sleep in kLevels.
    LHControlCommand::send(deviceID, "02", "0", LHControlCommand::logSuccess("操作成功"),
                           LHControlCommand::reportFailure("操作失败%@", weak_from_this()));
}

void LHWindSpeedVC::backButton() { LHControlHeader::leave(*this); }
