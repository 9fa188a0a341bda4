#pragma once
// Stand-in for the device list until the real screen lands: the screen that a successful sign-in
// opens, with the device list's title and a note that the list itself is not shown yet.
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

class LHDeviceListVC : public platform::ViewController {
public:
    void viewDidLoad() override;
    platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::LightContent; }

    // The note this stand-in shows below the bar.
    static constexpr const char* kStandInNote = "Device list stand-in: the devices are not listed yet.";
};
