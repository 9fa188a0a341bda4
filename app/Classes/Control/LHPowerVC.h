#pragma once
// Tab 5 of the control area: switches the air cleaner on and off and shows its power state, which
// it redraws from each status push and at once when the device goes offline or comes back. While
// the device is offline it says so, under its header and under the button, instead of offering a
// switch it cannot make. Layout from its interface file "LHPowerVC". Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

class LHPowerVC : public platform::ViewController {
public:
    static constexpr const char* kOnImage = "电源开.png";
    static constexpr const char* kOffImage = "电源关.png";

    LHPowerVC();

    std::weak_ptr<platform::Button> powerBtn;
    std::weak_ptr<platform::Label> textLB;
    std::weak_ptr<platform::Label> offlineNotice;
    std::optional<std::string> deviceID;
    // Set by the main control screen; not read.
    std::optional<std::string> type;
    std::vector<std::string> sourceArray;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void powerBtnClicl();
    // Draws the current-device record's power and online state.
    void updateUIWithArray();
    void backButton();
};
