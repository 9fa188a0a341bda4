#pragma once
// A hint screen of the LAN add-device road: how to join the device's own network. Nothing in the
// program opens it. Its view comes from the interface file "BindDeviceViewController".
#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

class BindDeviceViewController : public platform::ViewController {
public:
    BindDeviceViewController();

    std::weak_ptr<platform::Label> tipsLB;

    void viewDidLoad() override;
    platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::LightContent; }
};
