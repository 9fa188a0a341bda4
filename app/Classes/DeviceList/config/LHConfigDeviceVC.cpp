/*
 * Runs soft-AP provisioning by joining the SDK's VLAPConfig exchange to an LHBindingRun.
 * viewDidLoad makes the screen the run's delegate and starts the ring clock, and viewWillAppear
 * opens the exchange. When the device reports its ID, the network is sent to it, and its OK starts
 * the bind attempts. Each ending arrives in bindingRunEnded, which stops the exchange and, except
 * for Left, returns to the device list after a delay. back and viewWillDisappear both end the run
 * as Left, so a second ending changes nothing.
 */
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

namespace {

std::string secondsText(double seconds) {
    char text[32];
    // "%.f" prints with no decimals, rounded: 7.0 gives "7s" and 119.6 gives "120s".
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

// Invalidates all three timers, two of which (timeradd, timerView) are the run's, and stops the
// soft-AP exchange if one was started.
LHConfigDeviceVC::~LHConfigDeviceVC() {
    if (timer) timer->invalidate();
    if (timeradd) timeradd->invalidate();
    if (timerView) timerView->invalidate();
    if (apconfig) apconfig->stop();
}

// shared_from_this requires the screen to be owned by a shared_ptr before viewDidLoad or any later
// call uses it.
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
    // The run holds its delegate weakly, so the screen owning the run forms no ownership cycle.
    run_.setDelegate(std::static_pointer_cast<LHBindingRunDelegate>(self()));
    run_.startClock();
}

void LHConfigDeviceVC::viewWillAppear(bool) {
    // Once the run has ended, coming back to the screen opens no new exchange.
    if (run_.isFinished()) return;
    apconfig = std::make_shared<VLAPConfig>();
    apconfig->setDelegate(std::static_pointer_cast<VLAPConfigDelegate>(self()));
    apconfig->connectAP();
    // Does nothing but tick, as the screen always had it.
    timer = platform::Timer::scheduled(1.5, true, [](const std::shared_ptr<platform::Timer>&) {});
    if (auto heading = headingLabel.lock()) heading->setText(platform::LocalizedString("configAir"));
    setStatus("configDevice");
}

void LHConfigDeviceVC::viewWillDisappear(bool) { run_.end(LHBindingRun::Ending::Left); }

void LHConfigDeviceVC::setStatus(const std::string& key) {
    if (auto label = configshareLabel.lock()) label->setText(platform::LocalizedString(key));
}

void LHConfigDeviceVC::bindingRunTicked(double seconds) {
    if (auto ring = progressView.lock()) {
        // With the 120-second limit, 30 seconds fills a quarter of the ring (ratio 0.25).
        ring->setRatio(seconds / kTimeLimit);
        ring->textLabel->setText(secondsText(seconds));
    }
    setStatus("DeviceConfiging");
}

void LHConfigDeviceVC::bindingRunEnded(LHBindingRun::Ending ending) {
    // This placeholder timer is the one timer the run does not own, so it is stopped here.
    invalidate(timer);
    if (apconfig) apconfig->stop();
    auto ring = progressView.lock();
    switch (ending) {
    case LHBindingRun::Ending::Added:
        if (ring) ring->setRatio(1.0);
        MJ::showSuccess(platform::LocalizedString("configSecssed"));
        setStatus("configSecssed");
        // Added and AlreadyBound return after 2 seconds, and a timeout after 1.5.
        backAfter(2.0);
        break;
    case LHBindingRun::Ending::AlreadyBound:
        setStatus("DeviceExist");
        backAfter(2.0);
        break;
    case LHBindingRun::Ending::TimedOut:
        // The 121st tick: the run is over, and failed. A full ring would say the opposite.
        if (ring) {
            ring->setRatio(0);
            ring->textLabel->setText(secondsText(run_.elapsed()));
        }
        setStatus("connectiontimedout");
        // The cloud's last refusal of the bind, when there was one, is why.
        MJ::showError(LHErrorText::failedBecause(platform::LocalizedString("socket_add_failed"), run_.lastRefusal()));
        backAfter(1.5);
        break;
    // Left shows nothing and schedules no return.
    case LHBindingRun::Ending::Left: break;
    }
}

void LHConfigDeviceVC::APConfigReceiceDeviceID(const std::string& deviceID, const std::string& company,
                                               const std::string& type) {
    // The ID fields are stored even for a device that is left alone, so bindingRunDevice gives
    // whatever was last reported.
    if (run_.isFinished()) return;
    devicesID = deviceID;
    companyID = company;
    divicesType = type;
    // Another maker's device, or one of type 2, is left alone: only the time limit ends the run.
    if (company == kCompanyID && type != kForeignType) apconfig->sendDeviceID(devicesID, ssid, password);
}

void LHConfigDeviceVC::APConfigReceiveOK() {
    // A non-null `timeradd` means bind attempts are already running, so a repeated OK does not
    // restart their interval.
    if (run_.isFinished() || companyID != kCompanyID || timeradd) return;
    run_.startBinding();
}

void LHConfigDeviceVC::backAfter(double seconds) {
    std::weak_ptr<LHConfigDeviceVC> weak = self();
    // Captured weakly: if the screen is gone when the delay passes, nothing happens.
    platform::Queue::main()->after(seconds, [weak] {
        if (auto screen = weak.lock()) screen->back();
    });
}

void LHConfigDeviceVC::cancel() { back(); }

void LHConfigDeviceVC::back() {
    run_.end(LHBindingRun::Ending::Left);
    auto nav = navigationController();
    if (!nav) return;
    // Only while this screen is on the stack; then to the device list at index 1.
    const auto& stack = nav->viewControllers();
    // These checks stop a delayed back from popping a stack this screen has already left, and from
    // reading stack[1] on a one-screen stack.
    if (std::find(stack.begin(), stack.end(), shared_from_this()) == stack.end() || stack.size() < 2) return;
    nav->popToViewController(stack[1], true);
}
