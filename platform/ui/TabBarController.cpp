/*
 * Keeps a list of child controllers, one of them selected, and shows the selected child's view
 * full-size behind the tab bar inside a root view sized to the main screen. refreshBar rebuilds
 * the bar's buttons from the children's tab bar items and routes button taps back into
 * setSelectedIndex through a weak reference. showSelected sizes and inserts the chosen view and
 * moves the bar's highlight. Switching tabs or replacing the list brackets the view swap with
 * begin and end appearance calls on the outgoing and incoming children, but only while this
 * controller is itself appearing.
 */
#include "platform/ui/TabBarController.h"

#include "platform/ui/Screen.h"

namespace platform {

TabBarController::TabBarController() = default;

std::shared_ptr<TabBar> TabBarController::tabBar() {
    // Created on first use, so the bar can be reached and set up before loadView, and the same bar
    // is returned afterwards.
    if (!tabBar_) tabBar_ = std::make_shared<TabBar>();
    return tabBar_;
}

void TabBarController::loadView() {
    setView(std::make_shared<View>(Screen::mainScreen().bounds()));
    view()->addSubview(tabBar());
    // The bar is already a subview when showSelected inserts the child's view at index 0, so the
    // bar stays drawn above the content.
    refreshBar();
    showSelected();
}

std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() const {
    // Forwarded appearance callbacks reach only the selected child; an empty or out-of-range
    // selection forwards to none.
    if (auto vc = selectedViewController()) return {vc};
    return {};
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    return selected_ < children_.size() ? children_[selected_] : nullptr;
}

void TabBarController::refreshBar() {
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (auto& vc : children_) items.push_back(vc->tabBarItem());
    // The bar keeps its tap callback, so it holds this controller weakly; shared_from_this
    // requires this controller to be owned by a shared_ptr.
    std::weak_ptr<TabBarController> weak = std::static_pointer_cast<TabBarController>(shared_from_this());
    tabBar()->setItems(items, [weak](size_t i) {
        if (auto self = weak.lock()) self->setSelectedIndex(i);
    });
    tabBar()->setSelectedIndex(selected_);
}

void TabBarController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    if (!child) return;
    ViewController::addChildViewController(child);
    if (isViewLoaded()) {
        refreshBar();
        // With one child, selected_ 0 names the newly added child, whose view is inserted now;
        // later additions only gain a button.
        if (children_.size() == 1) showSelected();
    }
}

// The animated flag is ignored; the swap happens at once.
void TabBarController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& vcs, bool) {
    auto old = selectedViewController();
    bool shown = isAppearing();
    if (old && shown) old->beginAppearanceTransition(false, false);
    // A copy of children_ is walked, so taking children out cannot disturb the iteration.
    for (auto& vc : std::vector<std::shared_ptr<ViewController>>(children_)) vc->removeFromParentViewController();
    if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
    // The base-class add is used so the override's per-child bar refresh and view insertion run
    // once below rather than per child.
    for (auto& vc : vcs) ViewController::addChildViewController(vc);
    // Selection always returns to the first tab, even if the old child is in the new list.
    selected_ = 0;
    if (old && shown) old->endAppearanceTransition();
    if (isViewLoaded()) {
        refreshBar();
        showSelected();
    }
    if (auto now = selectedViewController(); now && shown) {
        now->beginAppearanceTransition(true, false);
        now->endAppearanceTransition();
    }
}

void TabBarController::showSelected() {
    if (!isViewLoaded()) return;
    auto vc = selectedViewController();
    if (!vc) return;
    auto v = vc->view();
    v->setFrame(view()->bounds());
    view()->insertSubview(v, 0);
    tabBar()->setSelectedIndex(selected_);
}

void TabBarController::setSelectedIndex(size_t index) {
    if (index >= children_.size()) return;
    // Reselecting the current tab re-inserts its view and re-syncs the bar, with no appearance
    // callbacks.
    if (index == selected_) {
        showSelected();
        return;
    }
    auto old = selectedViewController();
    auto now = children_[index];
    bool shown = isAppearing();
    if (shown) {
        // Loads the incoming view before its will-appear callback runs.
        now->view();
        old->beginAppearanceTransition(false, false);
        now->beginAppearanceTransition(true, false);
    }
    if (old->isViewLoaded()) old->view()->removeFromSuperview();
    selected_ = index;
    showSelected();
    if (shown) {
        old->endAppearanceTransition();
        now->endAppearanceTransition();
    }
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& vc) {
    for (size_t i = 0; i < children_.size(); ++i) {
        // With no match the selection is unchanged; with duplicates each match is selected in
        // turn, so the last one wins.
        if (children_[i] == vc) setSelectedIndex(i);
    }
}

}  // namespace platform
