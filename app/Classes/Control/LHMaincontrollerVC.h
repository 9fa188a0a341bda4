#pragma once
// Stand-in for the main control screen until the control screens land: made from its interface
// file "LHMaincontrollerVC", it shows the opened device's ID, whether it is online and switched on,
// and its last status fields, and installs the shared status handler each time it appears, so the
// current-device record follows the device's pushes while it is in front.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

class LHMaincontrollerVC : public platform::ViewController {
public:
    // The note that marks the stand-in.
    static constexpr const char* kStandInNote = "Control screens stand-in: the device's status is shown, not controlled.";

    LHMaincontrollerVC();

    std::optional<std::string> deviceID;
    // The status field list the screen keeps.
    std::vector<std::string> deviceArray;
    std::optional<std::string> type;

    // Outlets of the interface file.
    std::weak_ptr<platform::Label> noteLabel, statusLabel, fieldsLabel;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::LightContent; }

    // The handler's redraw: keeps the list and shows the record.
    void statusChanged(const std::vector<std::string>& fields);
    void showStatus();
};
