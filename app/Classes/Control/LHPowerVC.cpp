#include "app/Classes/Control/LHPowerVC.h"

#include "app/Classes/Control/LHControlCommand.h"
#include "app/Classes/Control/LHControlHeader.h"
#include "app/Classes/Control/LHLiveFeed.h"
#include "app/Classes/Control/LHOfflineNotice.h"
#include "app/Classes/Control/LHPowerVCInterface.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHStatusTopic.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"

LHPowerVC::LHPowerVC() : platform::ViewController(std::string("LHPowerVC")) { LHPowerVCInterface::registerFile(); }

void LHPowerVC::viewDidLoad() {
    view()->setBackgroundColor(LH::colorWithR(237, 238, 239));
    if (auto label = textLB.lock()) label->setText(platform::LocalizedString("click_to_power_on"));
}

void LHPowerVC::viewWillAppear(bool) {
    updateUIWithArray();
    std::weak_ptr<LHPowerVC> weak = std::static_pointer_cast<LHPowerVC>(shared_from_this());
    auto redraw = [weak] {
        if (auto self = weak.lock()) self->updateUIWithArray();
    };
    LHStatusTopic::install(
        LHStatusTopic::statusHandler([redraw](const std::vector<std::string>&) { redraw(); }, redraw));
    LHLiveFeed::follow(weak, redraw);
}

void LHPowerVC::updateUIWithArray() {
    auto status = LHDeviceStatus::sharedDeviceStatus();
    LHOfflineNotice::update(offlineNotice);
    auto button = powerBtn.lock();
    if (!button) return;
    // A device out of reach (or whose state is not live) can be switched neither off nor on: the
    // button is dimmed and its line says why a tap does nothing (the tap still tells it too).
    auto why = LHOfflineNotice::reason();
    button->setAlpha(why ? 0.5 : 1.0);
    if (why) {
        button->setBackgroundImage(platform::Image::imageNamed(kOffImage), platform::ControlStateNormal);
        if (auto label = textLB.lock()) label->setText(*why);
        return;
    }
    button->setBackgroundImage(platform::Image::imageNamed(status->isOn ? kOnImage : kOffImage),
                               platform::ControlStateNormal);
    button->setTag(status->isOn ? 1 : 0);
    if (auto label = textLB.lock()) {
        label->setText(platform::LocalizedString(status->isOn ? "click_to_power_off" : "click_to_power_on"));
    }
}

void LHPowerVC::powerBtnClicl() {
    // No power-on guard here: this is the button that switches it on.
    if (!LHControlCommand::passes(LHControlCommand::Guards::Online)) return;
    bool on = LHDeviceStatus::sharedDeviceStatus()->isOn;
    LHControlCommand::send(deviceID, "01", on ? "0" : "1", LHControlCommand::logSuccess("控制成功"),
                           LHControlCommand::reportFailure("控制失败", weak_from_this()));
}

void LHPowerVC::backButton() { LHControlHeader::leave(*this); }
