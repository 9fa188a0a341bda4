#pragma once
// The Wi-Fi input screen of the LAN add-device road: as LHInputWiFiVC, with a password rule (more
// than 5 characters) and the LAN provisioning screen LHConfigVC after it, which it hands the
// network, the password and the device ID. Nothing in the program opens it.
#include <optional>
#include <string>

#include "app/Classes/DeviceList/config/LHInputWiFiVC.h"

class LHCommenInputVC : public LHInputWiFiVC {
public:
    static constexpr size_t kShortestPassword = 6;

    std::optional<std::string> deviceID;

    void viewDidLoad() override;
    // The connect button's step.
    void connect() override { regist(); }
    void regist();
};
