/*
 * Builds the control area. create loads the view, which runs viewDidLoad: it lays the custom bar
 * over the system one, then adds the five screens, each becoming a child and a bar button through
 * setupChildViewController. Each appearance removes the system's controls from the system bar and
 * hides the navigation bar. A touch on the custom bar comes back through tabBar and sets the
 * selected index.
 */
#include "app/Classes/Other/TaBar/LHTabBarController.h"

#include "platform/Bundle.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"

std::shared_ptr<LHTabBarController> LHTabBarController::create() {
    auto controller = std::make_shared<LHTabBarController>();
    // Asking for the view makes it load, so the bar and screens exist before create returns.
    controller->view();
    return controller;
}

void LHTabBarController::viewDidLoad() {
    // The order matters: adding the screens puts buttons on customTabBar, which setupTabBar makes.
    setupTabBar();
    setupAllChildViewContrllers();
}

void LHTabBarController::setupTabBar() {
    auto systemBar = tabBar();
    auto bar = std::make_shared<LHTabBar>(systemBar->bounds());
    // The delegate is weak, so the bar does not keep the controller alive.
    bar->delegate = std::static_pointer_cast<LHTabBarController>(shared_from_this());
    customTabBar = bar;
    systemBar->addSubview(bar);
}

void LHTabBarController::setupAllChildViewContrllers() {
    auto functions = std::make_shared<LHFunctionVC>();
    // The device pointer is handed over now, so a device set on the controller later does not
    // reach the functions screen.
    functions->device = device;
    // Screens are added in tab order, so positions 0 to 4 match the tags the bar reports.
    setupChildViewController(functions, platform::LocalizedString("features"), "APP-11-05h", "APP-11-5");
    funcionVC = functions;
    auto timing = std::make_shared<LHTimingVC>();
    setupChildViewController(timing, platform::LocalizedString("timing"), "APP-11-06h", "APP-11-6");
    timingVC = timing;
    auto wind = std::make_shared<LHWindSpeedVC>();
    setupChildViewController(wind, platform::LocalizedString("windspeed"), "APP-11-07h", "APP-11-7");
    windSpeedVC = wind;
    auto smart = std::make_shared<LHSmartModelVC>();
    setupChildViewController(smart, platform::LocalizedString("smart"), "智能-1", "智能-2");
    smartModelVC = smart;
    auto power = std::make_shared<LHPowerVC>();
    setupChildViewController(power, platform::LocalizedString("power"), "APP-11-09h", "APP-11-9");
    powerVC = power;
}

void LHTabBarController::setupChildViewController(const std::shared_ptr<platform::ViewController>& childVc,
                                                  const std::string& title, const std::optional<std::string>& imageName,
                                                  const std::optional<std::string>& selectedImageName) {
    childVc->setTitle(title);
    // With no image name the item's image is left as it was.
    if (imageName) childVc->tabBarItem()->setImage(platform::Image::imageNamed(*imageName));
    if (selectedImageName) {
        auto selected = platform::Image::imageNamed(*selectedImageName);
        // The selected picture keeps its own colours; it is never tinted.
        childVc->tabBarItem()->setSelectedImage(
            selected ? selected->imageWithRenderingMode(platform::ImageRenderingMode::AlwaysOriginal) : nullptr);
    }
    addChildViewController(childVc);
    // The button observes the child's item, so later changes to its title, images or badge show on
    // the bar.
    customTabBar->addTabBarButtonWithItem(childVc->tabBarItem());
}

void LHTabBarController::viewWillAppear(bool animated) {
    platform::TabBarController::viewWillAppear(animated);
    // The system's own tab buttons go; the area's bar (not a control) stays over them.
    auto systemBar = tabBar();
    // The list is copied, because removing views while walking it would change it.
    auto subviews = systemBar->subviews();
    for (const auto& subview : subviews) {
        // Only controls are removed, so the custom bar, a plain view, stays.
        if (std::dynamic_pointer_cast<platform::Control>(subview)) subview->removeFromSuperview();
    }
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, true);
}

void LHTabBarController::tabBar(const std::shared_ptr<LHTabBar>&, int, int to) {
    // A negative tag is ignored; otherwise the tag is the index, so tag 2 selects the wind speed
    // screen.
    if (to >= 0) setSelectedIndex(static_cast<size_t>(to));
}
