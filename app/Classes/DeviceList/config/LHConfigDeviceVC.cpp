#include "app/Classes/DeviceList/config/LHConfigDeviceVC.h"

#include <algorithm>
#include <cstdio>

#include "app/Classes/DeviceList/config/LHConfigDeviceVCInterface.h"
#include "app/Classes/Other/LHErrorText.h"
#include "app/Classes/Other/MBProgressHUD+MJ.h"
#include "app/Classes/Other/UIBarButtonItem+LH.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"
#include "platform/Queue.h"
#include "platform/ui/NavigationController.h"
#include "sdk/API/VLAPI.h"
#include "sdk/Model/VLResultCode.h"

namespace {

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.fs", seconds);
    return text;
}

void invalidate(std::shared_ptr<platform::Timer>& timer) {
    if (timer) timer->invalidate();
    timer.reset();
}

}  // namespace

LHConfigDeviceVC::LHConfigDeviceVC() : platform::ViewController(std::string("LHConfigDeviceVC")) {
    LHConfigDeviceVCInterface::registerFile();
}

LHConfigDeviceVC::~LHConfigDeviceVC() {
    if (timer) timer->invalidate();
    if (timeradd) timeradd->invalidate();
    if (timerView) timerView->invalidate();
    if (apconfig) apconfig->stop();
}

std::shared_ptr<LHConfigDeviceVC> LHConfigDeviceVC::self() {
    return std::static_pointer_cast<LHConfigDeviceVC>(shared_from_this());
}

void LHConfigDeviceVC::viewDidLoad() {
    view()->setBackgroundColor(LH::colorWithR(237, 238, 239));
    std::weak_ptr<LHConfigDeviceVC> weak = self();
    navigationItem()->setLeftBarButtonItem(LH::itemWithIcon(
        "APP-3-1", std::string(), weak,
        [weak] {
            if (auto screen = weak.lock()) screen->back();
        },
        platform::LocalizedString("add_device")));
    if (auto ring = progressView.lock()) {
        ring->setBackgroundColor(platform::Color::clearColor());
        ring->setBackLineColor({0.8392156862745098, 0.9019607843137255, 0.7568627450980392});
        ring->setBackLineWidth(8.0);
        ring->setProgressLineWidth(8.0);
        ring->setProgressLineColor({0.0, 0.6235294117647059, 0.32941176470588235});
        ring->textLabel->setText("0s");
        ring->textLabel->setTextColor(ring->progressLineColor);
    }
    timerView = platform::Timer::scheduled(1.0, true, [weak](const std::shared_ptr<platform::Timer>&) {
        if (auto screen = weak.lock()) screen->tick();
    });
}

void LHConfigDeviceVC::viewWillAppear(bool) {
    if (finished_) return;
    apconfig = std::make_shared<VLAPConfig>();
    apconfig->setDelegate(std::static_pointer_cast<VLAPConfigDelegate>(self()));
    apconfig->connectAP();
    // Does nothing but tick, as the screen always had it.
    timer = platform::Timer::scheduled(1.5, true, [](const std::shared_ptr<platform::Timer>&) {});
    if (auto heading = headingLabel.lock()) heading->setText(platform::LocalizedString("configAir"));
    setStatus("configDevice");
}

void LHConfigDeviceVC::viewWillDisappear(bool) { finish(); }

void LHConfigDeviceVC::setStatus(const std::string& key) {
    if (auto label = configshareLabel.lock()) label->setText(platform::LocalizedString(key));
}

void LHConfigDeviceVC::finish() {
    finished_ = true;
    invalidate(timer);
    invalidate(timeradd);
    invalidate(timerView);
    if (apconfig) apconfig->stop();
}

void LHConfigDeviceVC::tick() {
    if (finished_) return;
    auto ring = progressView.lock();
    if (count_ >= kTimeLimit) {
        // The 121st tick: the run is over, and failed. A full ring would say the opposite.
        if (ring) {
            ring->setRatio(0);
            ring->textLabel->setText(secondsText(count_));
        }
        setStatus("connectiontimedout");
        count_ = 0;
        finish();
        // The cloud's last refusal of the bind, when there was one, is why.
        MJ::showError(LHErrorText::failedBecause(platform::LocalizedString("socket_add_failed"), lastBindError_));
        backAfter(1.5);
        return;
    }
    count_ += 1;
    if (ring) {
        ring->setRatio(count_ / kTimeLimit);
        ring->textLabel->setText(secondsText(count_));
    }
    setStatus("DeviceConfiging");
}

void LHConfigDeviceVC::APConfigReceiceDeviceID(const std::string& deviceID, const std::string& company,
                                               const std::string& type) {
    if (finished_) return;
    devicesID = deviceID;
    companyID = company;
    divicesType = type;
    // Another maker's device, or one of type 2, is left alone: only the time limit ends the run.
    if (company == kCompanyID && type != kForeignType) apconfig->sendDeviceID(devicesID, ssid, password);
}

void LHConfigDeviceVC::APConfigReceiveOK() {
    if (finished_ || companyID != kCompanyID || timeradd) return;
    std::weak_ptr<LHConfigDeviceVC> weak = self();
    timeradd = platform::Timer::scheduled(1.0, true, [weak](const std::shared_ptr<platform::Timer>&) {
        if (auto screen = weak.lock()) screen->addDevice();
    });
}

void LHConfigDeviceVC::addDevice() {
    if (finished_) return;
    std::weak_ptr<LHConfigDeviceVC> weak = self();
    // Not serialised: a call goes out every second whether or not the last one has answered.
    VLAPI::deviceAddWithDeviceID(
        devicesID, std::nullopt, divicesType, std::nullopt, std::nullopt, std::nullopt,
        [weak] {
            auto screen = weak.lock();
            if (!screen || screen->finished_) return;
            if (auto ring = screen->progressView.lock()) ring->setRatio(1.0);
            screen->finish();
            MJ::showSuccess(platform::LocalizedString("configSecssed"));
            screen->setStatus("configSecssed");
            screen->backAfter(2.0);
        },
        [weak](const platform::Error& error) {
            auto screen = weak.lock();
            if (!screen || screen->finished_) return;
            if (error.code != VLResultCode::DeviceExists) {
                screen->lastBindError_ = error;
                return;
            }
            screen->finish();
            screen->setStatus("DeviceExist");
            screen->backAfter(2.0);
        });
}

void LHConfigDeviceVC::backAfter(double seconds) {
    std::weak_ptr<LHConfigDeviceVC> weak = self();
    platform::Queue::main()->after(seconds, [weak] {
        if (auto screen = weak.lock()) screen->back();
    });
}

void LHConfigDeviceVC::cancel() { back(); }

void LHConfigDeviceVC::back() {
    finish();
    auto nav = navigationController();
    if (!nav) return;
    // Only while this screen is on the stack; then to the device list at index 1.
    const auto& stack = nav->viewControllers();
    if (std::find(stack.begin(), stack.end(), shared_from_this()) == stack.end() || stack.size() < 2) return;
    nav->popToViewController(stack[1], true);
}
