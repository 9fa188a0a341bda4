#include "app/Classes/Control/LHControlCommand.h"

#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Other/MBProgressHUD+MJ.h"
#include "platform/Bundle.h"
#include "platform/Log.h"

namespace LHControlCommand {

bool passes(Guards guards) {
    auto status = LHDeviceStatus::sharedDeviceStatus();
    if (!status->isOnlind) {
        MJ::showError(platform::LocalizedString("notOnlinedev"));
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
        std::string line = text;
        auto mark = line.find("%@");
        if (mark != std::string::npos) {
            line.replace(mark, 2, error.domain + " (" + std::to_string(error.code) + ")");
        }
        platform::Log::write(line);
    };
}

VLErrorBlock reportFailure(std::string text) {
    return [log = logFailure(std::move(text))](const platform::Error& error) {
        log(error);
        MJ::showError(platform::LocalizedString("controlFailed"));
    };
}

}  // namespace LHControlCommand
