/*
 * Navigation controller subclass that sets the bar appearance once per process on construction. On
 * each push above the root, it hides the bottom bar and gives the pushed screen an image back item
 * that pops it.
 */
#include "app/Classes/Other/LHNavigationController.h"

#include "app/Classes/Other/UIColor+LH.h"
#include "app/Classes/Other/UIImage+LH.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"

LHNavigationController::LHNavigationController(std::shared_ptr<platform::ViewController> root)
    : platform::NavigationController(std::move(root)) {
    initialize();
}

void LHNavigationController::initialize() {
    // A function-local static runs the setup only on the first construction; later constructions
    // skip it.
    static const bool once = [] {
        setupNavBarTheme();
        setupBarButtonItem();
        return true;
    }();
    (void)once;
}

void LHNavigationController::setupNavBarTheme() {
    auto& appearance = platform::NavigationBar::appearance();
    appearance.barTintColor = LH::colorWithR(24, 31, 33);
    appearance.tintColor = platform::Color::whiteColor();
    appearance.titleColor = platform::Color::whiteColor();
}

// Bar items take the bar's tint for their titles in every state, so white for all of them comes
// with the bar's white tint.
void LHNavigationController::setupBarButtonItem() {
    platform::NavigationBar::appearance().tintColor = platform::Color::whiteColor();
}

void LHNavigationController::pushViewController(const std::shared_ptr<platform::ViewController>& vc, bool animated) {
    // An empty stack means the root is being pushed, and the root gets no back item.
    if (!viewControllers().empty()) {
        vc->setHidesBottomBarWhenPushed(true);
        // The item's target and action hold the controller weakly, so a screen's back item never
        // keeps its navigation controller alive.
        std::weak_ptr<LHNavigationController> weak =
            std::static_pointer_cast<LHNavigationController>(shared_from_this());
        vc->navigationItem()->setLeftBarButtonItem(platform::BarButtonItem::withImage(
            LH::imageWithName("APP-3-1"), platform::BarButtonItemStyle::Plain, weak, [weak] {
                if (auto self = weak.lock()) self->back();
            }));
    }
    platform::NavigationController::pushViewController(vc, animated);
}

void LHNavigationController::back() { popViewControllerAnimated(true); }

void LHNavigationController::more() {}

std::shared_ptr<platform::ViewController> LHNavigationController::childViewControllerForStatusBarStyle() const {
    const auto& stack = viewControllers();
    // With two or more screens, the second one (index 1) decides the status bar style, not the top
    // one. One screen uses the root, and none gives null.
    if (stack.size() >= 2) return stack[1];
    return stack.empty() ? nullptr : stack[0];
}
