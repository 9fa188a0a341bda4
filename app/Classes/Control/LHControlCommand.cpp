/*
 * Gates commands on the live feed and the shared device status, and sends sensor controls through
 * VLAPI. It also builds the success and failure blocks that screens pass to send. The failure
 * blocks log, and through onDisplay and tell they show their text only on a screen still in view.
 */
#include "app/Classes/Control/LHControlCommand.h"

#include "app/Classes/Control/LHLiveFeed.h"
#include "app/Classes/Control/LHOfflineNotice.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHOnlineRecord.h"
#include "app/Classes/Main/LHStatusTopic.h"
#include "app/Classes/Other/LHErrorText.h"
#include "app/Classes/Other/MBProgressHUD+MJ.h"
#include "app/Classes/Other/NSString+LH.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "sdk/Model/VLResultCode.h"

namespace LHControlCommand {

bool passes(Guards guards) {
    if (!LHLiveFeed::isLive()) {
        MJ::showError(LHOfflineNotice::notLiveText());
        return false;
    }
    auto status = LHDeviceStatus::sharedDeviceStatus();
    if (!status->isOnlind) {
        LHStatusTopic::showOnlineWord(false);
        return false;
    }
    // Only OnlineAndOn checks that the device is switched on, and only after liveness and being
    // online have passed.
    if (guards == Guards::OnlineAndOn && !status->isOn) {
        MJ::showError(platform::LocalizedString("notOnline"));
        return false;
    }
    return true;
}

void send(const std::optional<std::string>& deviceID, const std::string& sensorID, const std::string& value,
          VLVoidBlock success, VLErrorBlock failure) {
    VLAPI::sensorControlWithDeviceID(
        deviceID, sensorID, value, std::move(success),
        [deviceID, sentAt = LHOnlineRecord::now(), failure = std::move(failure)](const platform::Error& error) {
            if (error.code == VLResultCode::DeviceOffline && deviceID) LHLiveFeed::refusedAsOffline(*deviceID, sentAt);
            if (failure) failure(error);
        });
}

VLVoidBlock logSuccess(std::string text) {
    return [text = std::move(text)] { platform::Log::write(text); };
}

VLErrorBlock logFailure(std::string text) {
    return [text = std::move(text)](const platform::Error& error) {
        platform::Log::write(LH::withValues(text, {error.domain + " (" + std::to_string(error.code) + ")"}));
    };
}

bool onDisplay(const std::weak_ptr<platform::ViewController>& screen) {
    auto shown = screen.lock();
    if (!shown || !shown->isViewLoaded()) return false;
    auto view = shown->view();
    if (!view->window()) return false;
    // A hidden view anywhere up to the root makes the screen count as not shown.
    for (auto v = view; v; v = v->superview()) {
        if (v->isHidden()) return false;
    }
    return true;
}

void tell(const std::weak_ptr<platform::ViewController>& screen, const std::string& text) {
    if (!onDisplay(screen)) return;
    MJ::showError(text, screen.lock()->view());
}

VLErrorBlock reportFailure(std::string text, std::weak_ptr<platform::ViewController> screen,
                           std::optional<std::string> what) {
    // The log block is built once here and reused for every error this block receives.
    return [log = logFailure(std::move(text)), screen = std::move(screen),
            what = std::move(what)](const platform::Error& error) {
        log(error);
        // With `what`, the message uses the screen's own words; without it, only the failed part
        // is described.
        tell(screen, what ? LHErrorText::controlFailedBecause(*what, error) : LHErrorText::describeControl(error));
    };
}

}  // namespace LHControlCommand
