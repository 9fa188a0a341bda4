/*
 * Checks the Wi-Fi form and, when both checks pass, pushes LHConfigVC carrying the network name,
 * the password and this screen's device ID. A failed check shows an error and focuses the field at
 * fault.
 */
#include "app/Classes/DeviceList/config/LHCommenInputVC.h"

#include "app/Classes/DeviceList/config/LHConfigVC.h"
#include "app/Classes/Other/MBProgressHUD+MJ.h"
#include "app/Classes/Other/UITextField+LH.h"
#include "platform/Bundle.h"
#include "platform/ui/NavigationController.h"
#include "sdk/Model/VLTextComponents.h"

void LHCommenInputVC::viewDidLoad() {
    LHInputWiFiVC::viewDidLoad();
    setTitle(platform::LocalizedString("add_device"));
}

void LHCommenInputVC::regist() {
    auto password = LH::text(setpwField);
    // The network name is checked first, so an empty name is reported even when the password is
    // also too short.
    if (LH::text(ssidField).empty()) {
        MJ::showError(platform::LocalizedString("enter_WLAN_SSID"));
        if (auto field = ssidField.lock()) field->becomeFirstResponder();
        return;
    }
    // Characters, not bytes: a password of 5 Chinese characters is still too short.
    if (VLTextComponents::characterCount(password) < kShortestPassword) {
        MJ::showError(platform::LocalizedString("enter_WLAN_passphrase"));
        if (auto field = setpwField.lock()) field->becomeFirstResponder();
        return;
    }
    auto config = std::make_shared<LHConfigVC>();
    config->ssid = LH::text(ssidField);
    config->password = password;
    config->deviceID = deviceID;
    if (auto nav = navigationController()) nav->pushViewController(config, true);
}
