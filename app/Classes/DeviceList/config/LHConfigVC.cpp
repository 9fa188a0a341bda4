/*
 * Runs LAN provisioning. The screen connects to the device's soft-AP host over TCP, sends the
 * network credentials in one message, and watches the reply stream for an acknowledgement text.
 * Once that arrives, it closes the socket and lets its LHBindingRun ask the cloud to bind the
 * device. The run's clock advances a ring, and the ring reaching full is what ends the run as
 * timed out. Endings other than Left show a message and return one screen back after kBackDelay.
 */
#include "app/Classes/DeviceList/config/LHConfigVC.h"

#include <algorithm>
#include <cstdio>

#include "app/Classes/DeviceList/LHDeviceListVC.h"
#include "app/Classes/DeviceList/config/LHConfigVCInterface.h"
#include "app/Classes/Other/LHErrorText.h"
#include "app/Classes/Other/MBProgressHUD+MJ.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Queue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "sdk/Config/VLServerSettings.h"
#include "sdk/Model/VLTextComponents.h"

LHConfigVC::LHConfigVC() : platform::ViewController(std::string("LHConfigVC")) { LHConfigVCInterface::registerFile(); }

LHConfigVC::~LHConfigVC() {
    if (timer) timer->invalidate();
    if (progressTimer_) progressTimer_->invalidate();
    if (tcpSocket) tcpSocket->disconnect();
}

std::shared_ptr<LHConfigVC> LHConfigVC::self() { return std::static_pointer_cast<LHConfigVC>(shared_from_this()); }

std::string LHConfigVC::credentialsMessage(const std::string& deviceID, const std::string& ssid,
                                           const std::string& password) {
    // For device ID "D1", network "home" and password "pass123", this gives
    // "/D1/S99/1/home,pass123!".
    return "/" + deviceID + "/S99/1/" + ssid + "," + password + "!";
}

void LHConfigVC::viewDidLoad() {
    setTitle(platform::LocalizedString("add_device"));
    view()->setBackgroundColor(LH::colorWithR(237, 238, 239));
    if (auto tips = tipsLB.lock()) tips->setText(platform::LocalizedString("str_text_adding"));
    if (auto button = cancelBtn.lock()) {
        button->setTitle(platform::LocalizedString("cancel"), platform::ControlStateNormal);
    }
    auto ring = progressView.lock();
    auto percent = percentLB.lock();
    if (ring) {
        ring->setCentralView(percent);
        ring->setBorderWidth(2.0);
        ring->setLineWidth(5.0);
        ring->setFillOnTouch(true);
        std::weak_ptr<LHConfigVC> weak = self();
        // Every change of the ring's progress, whether from ticks or setProgress(0), passes
        // through progressChanged, where the timeout is detected.
        ring->setProgressChangedBlock([weak](platform::RingProgressView&, double progress) {
            if (auto screen = weak.lock()) screen->progressChanged(progress);
        });
    }
    if (percent && ring) {
        percent->setTextColor(ring->tintColor());
        percent->setText("0%");
    }
    run_.setDelegate(std::static_pointer_cast<LHBindingRunDelegate>(self()));
}

void LHConfigVC::progressChanged(double progress) {
    char text[16];
    // "%2.0f%%" rounds to a whole percent padded to two characters: 0.05 shows " 5%" and 1.0 shows
    // "100%".
    std::snprintf(text, sizeof text, "%2.0f%%", progress * 100);
    if (auto percent = percentLB.lock()) percent->setText(text);
    // A full ring is the time limit.
    if (progress == 1.0) run_.end(LHBindingRun::Ending::TimedOut);
}

void LHConfigVC::viewWillAppear(bool) {
    if (run_.isFinished()) return;
    // After an acknowledgement only the bind attempts need restarting; before it, the credentials
    // exchange is retried every kInterval.
    if (acknowledged_) {
        run_.startBinding();
    } else {
        if (timer) timer->invalidate();
        std::weak_ptr<LHConfigVC> weak = self();
        timer = platform::Timer::scheduled(kInterval, true, [weak](const auto&) {
            if (auto screen = weak.lock()) screen->timerFun();
        });
        // Called directly so the first connection attempt does not wait a full interval.
        timerFun();
    }
    run_.startClock();
}

// Only the connect timer stops; the run, its clock and any bind timer go on, so a screen that
// comes back resumes where it was.
void LHConfigVC::viewWillDisappear(bool) {
    if (timer) timer->invalidate();
    timer.reset();
}

void LHConfigVC::bindingRunTicked(double) {
    // Each tick adds kInterval / kTimeLimit plus 1e-12, so after kTimeLimit / kInterval ticks the
    // sum reaches at least 1.0 rather than falling a rounding error short.
    if (auto ring = progressView.lock()) ring->setProgress(ring->progress() + kInterval / kTimeLimit + 1e-12);
}

void LHConfigVC::timerFun() {
    // Once the run is acknowledged or ended nothing reconnects; the socket is made once and reused
    // for every retry.
    if (run_.isFinished() || acknowledged_) return;
    if (!tcpSocket) tcpSocket = VLAsyncSocket::make(std::static_pointer_cast<VLAsyncSocketDelegate>(self()));
    if (tcpSocket->isDisconnected()) {
        tcpSocket->connectToHost(VLServerSettings::softAPHost(), VLServerSettings::softAPPort());
    }
}

void LHConfigVC::socketDidConnectToHost(const std::shared_ptr<VLAsyncSocket>&, const std::string&, uint16_t) {
    // Each connection starts with an empty buffer, so leftovers from an earlier connection cannot
    // complete the acknowledgement.
    received_.clear();
    sendData();
}

void LHConfigVC::sendData() {
    if (!tcpSocket) return;
    auto message = credentialsMessage(deviceID.value_or(""), ssid, password);
    tcpSocket->writeData(std::vector<uint8_t>(message.begin(), message.end()), -1, 0);
    tcpSocket->readDataWithTimeout(-1, 0);
}

void LHConfigVC::socketDidWriteDataWithTag(const std::shared_ptr<VLAsyncSocket>&, long tag) {
    platform::Log::writef("LHConfigVC: wrote %ld", tag);
}

void LHConfigVC::socketDidReadData(const std::shared_ptr<VLAsyncSocket>& socket, const std::vector<uint8_t>& data,
                                   long) {
    if (run_.isFinished() || acknowledged_) return;
    received_ += VLTextComponents::decodeUTF8(data).value_or("");
    if (received_.find(kAcknowledgement) == std::string::npos) {
        // The identity line comes first; the answer follows it, perhaps split over reads. Only what
        // could begin the answer is kept, however much a device sends before it.
        received_.erase(0, received_.size() - std::min(received_.size(), kAcknowledgement.size() - 1));
        socket->readDataWithTimeout(-1, 0);
        return;
    }
    acknowledged_ = true;
    // The acknowledged_ flag set just above keeps timerFun from reconnecting after this
    // disconnect.
    socket->disconnect();
    run_.startBinding();
}

void LHConfigVC::socketDidDisconnect(const std::shared_ptr<VLAsyncSocket>&, const std::optional<platform::Error>&) {
    received_.clear();
}

void LHConfigVC::bindingRunEnded(LHBindingRun::Ending ending) {
    if (tcpSocket) tcpSocket->disconnect();
    switch (ending) {
    case LHBindingRun::Ending::Added: MJ::showSuccess(platform::LocalizedString("socket_add_success")); break;
    case LHBindingRun::Ending::AlreadyBound: MJ::showSuccess(platform::LocalizedString("deviceExist")); break;
    case LHBindingRun::Ending::TimedOut:
        MJ::showError(LHErrorText::failedBecause(platform::LocalizedString("socket_add_failed"), run_.lastRefusal()));
        // The run failed, and the ring says so by emptying.
        if (auto ring = progressView.lock()) ring->setProgress(0);
        break;
    // Left returns before the delayed back is scheduled.
    case LHBindingRun::Ending::Left: return;
    }
    std::weak_ptr<LHConfigVC> weak = self();
    platform::Queue::main()->after(kBackDelay, [weak] {
        if (auto screen = weak.lock()) screen->back();
    });
}

void LHConfigVC::back() {
    run_.end(LHBindingRun::Ending::Left);
    auto nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    auto at = std::find(stack.begin(), stack.end(), shared_from_this());
    // Only while this screen is on the stack, and then to the screen below it.
    if (at == stack.end() || at == stack.begin()) return;
    // Every device list on the stack starts its pull-to-refresh before the pop, so the list
    // reloads when shown.
    for (const auto& screen : stack) {
        auto list = std::dynamic_pointer_cast<LHDeviceListVC>(screen);
        if (!list) continue;
        if (auto table = list->tableView.lock(); table && table->refreshHeader())
            table->refreshHeader()->beginRefreshing();
    }
    nav->popToViewController(*(at - 1), true);
}
