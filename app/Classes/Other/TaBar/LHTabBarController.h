#pragma once
// The control area: the five control screens (functions, timing, wind speed, smart, power) under
// the area's own tab bar, which covers the system one. The main control screen makes one for each
// of its entry buttons and pushes it; the tab to start on arrives twice, through the defaults key
// "selectIndex" (read while the bar's buttons are added) and through the selected index the main
// control screen sets. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Classes/Control/LHFunctionVC.h"
#include "app/Classes/Control/LHPowerVC.h"
#include "app/Classes/Control/LHSmartModelVC.h"
#include "app/Classes/Control/LHTimingVC.h"
#include "app/Classes/Control/LHWindSpeedVC.h"
#include "app/Classes/Other/TaBar/LHTabBar.h"
#include "platform/ui/TabBarController.h"
#include "sdk/Model/VLDevice.h"

class LHTabBarController : public platform::TabBarController, public LHTabBarDelegate {
public:
    // Made and built: its five screens exist once it does.
    static std::shared_ptr<LHTabBarController> create();

    std::shared_ptr<LHFunctionVC> funcionVC;
    std::shared_ptr<LHTimingVC> timingVC;
    std::shared_ptr<LHWindSpeedVC> windSpeedVC;
    std::shared_ptr<LHSmartModelVC> smartModelVC;
    std::shared_ptr<LHPowerVC> powerVC;
    // Handed to the functions screen; nothing sets it.
    std::shared_ptr<VLDevice> device;
    std::shared_ptr<LHTabBar> customTabBar;
    // The chosen tab as text, set by the main control screen; not read.
    std::optional<std::string> selectindex;
    // Not used.
    std::vector<std::string> s00Array;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void setupTabBar();
    void setupAllChildViewContrllers();
    void setupChildViewController(const std::shared_ptr<platform::ViewController>& childVc, const std::string& title,
                                  const std::optional<std::string>& imageName,
                                  const std::optional<std::string>& selectedImageName);

    using platform::TabBarController::tabBar;
    void tabBar(const std::shared_ptr<LHTabBar>& tabBar, int from, int to) override;
    void tabBarDidPlusButton(const std::shared_ptr<LHTabBar>&) override {}
    void getRemindCount() {}
};
