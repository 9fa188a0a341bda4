#pragma once
// The navigation controller every screen of the program is pushed through: a dark bar with white
// titles, and a back item on every screen above the root.
#include <memory>

#include "platform/ui/NavigationController.h"

class LHNavigationController : public platform::NavigationController {
public:
    explicit LHNavigationController(std::shared_ptr<platform::ViewController> root = nullptr);

    // The bar and bar-item appearance, set once for the process.
    static void initialize();
    static void setupNavBarTheme();
    static void setupBarButtonItem();

    void pushViewController(const std::shared_ptr<platform::ViewController>& vc, bool animated) override;
    void back();
    void more();
    platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::LightContent; }
    std::shared_ptr<platform::ViewController> childViewControllerForStatusBarStyle() const override;
};
