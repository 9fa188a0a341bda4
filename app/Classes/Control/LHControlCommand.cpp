#include "app/Classes/Control/LHControlCommand.h"

#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHStatusTopic.h"
#include "app/Classes/Other/LHErrorText.h"
#include "app/Classes/Other/MBProgressHUD+MJ.h"
#include "app/Classes/Other/NSString+LH.h"
#include "platform/Bundle.h"
#include "platform/Log.h"

namespace LHControlCommand {

bool passes(Guards guards) {
    auto status = LHDeviceStatus::sharedDeviceStatus();
    if (!status->isOnlind) {
        LHStatusTopic::showOnlineWord(false);
        return false;
    }
    if (guards == Guards::OnlineAndOn && !status->isOn) {
        MJ::showError(platform::LocalizedString("notOnline"));
        return false;
    }
    return true;
}

void send(const std::optional<std::string>& deviceID, const std::string& sensorID, const std::string& value,
          VLVoidBlock success, VLErrorBlock failure) {
    VLAPI::sensorControlWithDeviceID(deviceID, sensorID, value, std::move(success), std::move(failure));
}

VLVoidBlock logSuccess(std::string text) {
    return [text = std::move(text)] { platform::Log::write(text); };
}

VLErrorBlock logFailure(std::string text) {
    return [text = std::move(text)](const platform::Error& error) {
        platform::Log::write(LH::withValues(text, {error.domain + " (" + std::to_string(error.code) + ")"}));
    };
}

namespace {

bool onDisplay(const std::shared_ptr<platform::View>& view) {
    if (!view || !view->window()) return false;
    for (auto v = view; v; v = v->superview()) {
        if (v->isHidden()) return false;
    }
    return true;
}

}  // namespace

void tell(const std::weak_ptr<platform::ViewController>& screen, const std::string& text) {
    auto shown = screen.lock();
    if (!shown || !shown->isViewLoaded() || !onDisplay(shown->view())) return;
    MJ::showError(text, shown->view());
}

VLErrorBlock reportFailure(std::string text, std::weak_ptr<platform::ViewController> screen,
                           std::optional<std::string> what) {
    return [log = logFailure(std::move(text)), screen = std::move(screen),
            what = std::move(what)](const platform::Error& error) {
        log(error);
        tell(screen, what ? LHErrorText::controlFailedBecause(*what, error) : LHErrorText::describeControl(error));
    };
}

}  // namespace LHControlCommand
