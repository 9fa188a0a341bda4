/*
 * Keeps the stack of screens in children_ and shows the top one in a container view, whose layout
 * pass calls layoutTop() to place that screen and the bar. Every stack change goes through
 * transition(). It fixes the parent links, swaps in the new stack, and calls showTop() to put the
 * top view behind the bar. When the controller is appearing, it also sends will/did appearance
 * calls. Most entry points call adopt() first, so that screens stored before the controller was
 * shared get their parent link.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

namespace platform {
namespace {

// The container view lays out the shown screen and the bar whenever it is laid out.
class NavigationView : public View {
public:
    using View::View;
    // loadView sets this to call layoutTop(); the controller is held weakly so that its own view
    // does not keep it alive.
    std::function<void()> onLayout;
    void layoutSubviews() override {
        if (onLayout) onLayout();
    }
};

}  // namespace

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root) children_.push_back(std::move(root));
}

// shared_from_this needs the object already owned by a shared_ptr, so the constructor cannot do
// this. The const cast lets const getters such as topViewController() adopt too.
void NavigationController::adopt() const {
    auto self = std::const_pointer_cast<NavigationController>(
        std::static_pointer_cast<const NavigationController>(shared_from_this()));
    for (auto& child : children_) {
        if (child->parentViewController() != self) self->setParent(child, self);
    }
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    adopt();
    return children_.empty() ? nullptr : children_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    // A presented controller takes precedence over the top of the stack.
    if (auto presented = presentedViewController()) return presented;
    return top;
}

// Only the top screen is listed for forwarded appearance calls; the screens below it are not on
// screen.
std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
    if (auto top = topViewController()) return {top};
    return {};
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    if (!bar_) {
        bar_ = std::make_shared<NavigationBar>();
        // Laid out right under the status bar (layoutTop).
        bar_->setBarPosition(BarPosition::TopAttached);
    }
    return bar_;
}

void NavigationController::loadView() {
    adopt();
    auto view = std::make_shared<NavigationView>(Screen::mainScreen().bounds());
    view->setBackgroundColor(Color::whiteColor());
    std::weak_ptr<NavigationController> weak = std::static_pointer_cast<NavigationController>(shared_from_this());
    view->onLayout = [weak] {
        if (auto self = weak.lock()) self->layoutTop();
    };
    setView(view);
    view->addSubview(navigationBar());
    showTop();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    navigationBar()->setHidden(hidden);
    if (isViewLoaded()) view()->setNeedsLayout();
}

void NavigationController::layoutTop() {
    auto top = topViewController();
    // Nothing is placed until both the container and the top screen's view have loaded.
    if (!top || !top->isViewLoaded() || !isViewLoaded()) return;
    Rect b = view()->bounds();
    top->view()->setFrame(b);
    navigationBar()->setFrame({0, Screen::kStatusBarHeight, b.width(), NavigationBar::kHeight});
    // The screen's scroll view starts below the bars.
    if (top->automaticallyAdjustsScrollViewInsets()) {
        // The scroll view is looked for only as the top view itself or as its first subview.
        auto scroll = std::dynamic_pointer_cast<ScrollView>(top->view());
        if (!scroll && !top->view()->subviews().empty()) {
            scroll = std::dynamic_pointer_cast<ScrollView>(top->view()->subviews().front());
        }
        if (scroll) {
            // The inset is the status bar height, plus the bar's 44 points unless the bar is
            // hidden.
            scroll->applyAutomaticTopInset(Screen::kStatusBarHeight + (barHidden_ ? 0 : NavigationBar::kHeight));
        }
    }
}

void NavigationController::showTop() {
    if (!isViewLoaded()) return;
    auto container = view();
    auto top = topViewController();
    for (auto& child : children_) {
        // Only views still inside this container are removed, so a view moved elsewhere is left
        // where it is.
        if (child != top && child->isViewLoaded() && child->view()->superview() == container) {
            child->view()->removeFromSuperview();
        }
    }
    auto bar = navigationBar();
    if (top) {
        // Index 0 puts the screen behind everything, and bringSubviewToFront below keeps the bar
        // on top.
        container->insertSubview(top->view(), 0);
        std::shared_ptr<NavigationItem> back;
        // The screen under the top one supplies the back button's title; a single screen gets no
        // back button.
        if (children_.size() > 1) back = children_[children_.size() - 2]->navigationItem();
        std::weak_ptr<NavigationController> weak = std::static_pointer_cast<NavigationController>(shared_from_this());
        // The bar belongs to this controller, so the back action holds it weakly to avoid a
        // reference cycle.
        bar->showItem(top->navigationItem(), back, [weak] {
            if (auto self = weak.lock()) self->popViewControllerAnimated(true);
        });
    } else {
        bar->showItem(nullptr, nullptr, nullptr);
    }
    container->bringSubviewToFront(bar);
    layoutTop();
    container->setNeedsLayout();
}

void NavigationController::transition(std::vector<std::shared_ptr<ViewController>> stack, bool animated) {
    adopt();
    auto oldTop = children_.empty() ? nullptr : children_.back();
    auto newTop = stack.empty() ? nullptr : stack.back();
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    // Screens that leave the stack lose their parent; screens that join it gain it.
    for (auto& old : children_) {
        // The old top keeps its parent here, because it still gets its disappearance calls below;
        // it is unparented at the end if it left the stack.
        if (std::find(stack.begin(), stack.end(), old) == stack.end() && old != oldTop) setParent(old, nullptr);
    }
    for (auto& vc : stack) {
        // A screen is taken from any former parent before it is given this one.
        vc->removeFromParentViewController();
        setParent(vc, self);
    }
    bool shown = isAppearing();
    // With the same top, or while the controller is not appearing, the stack is swapped without
    // any appearance calls.
    if (oldTop == newTop || !shown) {
        if (oldTop && std::find(stack.begin(), stack.end(), oldTop) == stack.end()) setParent(oldTop, nullptr);
        children_ = std::move(stack);
        showTop();
        return;
    }
    // The order of the platform: the new screen loads, the old one will disappear, the new one
    // will appear, then the did-callbacks in the same order.
    if (newTop) newTop->view();
    // Will-disappear goes to the old top before will-appear goes to the new one, and both happen
    // before the views are swapped.
    if (oldTop) oldTop->beginAppearanceTransition(false, animated);
    if (newTop) newTop->beginAppearanceTransition(true, animated);
    children_ = std::move(stack);
    showTop();
    if (oldTop) {
        // The old view leaves the container before its did-disappear call.
        if (oldTop->isViewLoaded() && oldTop->view()->superview() == view()) oldTop->view()->removeFromSuperview();
        oldTop->endAppearanceTransition();
        if (std::find(children_.begin(), children_.end(), oldTop) == children_.end()) setParent(oldTop, nullptr);
    }
    if (newTop) newTop->endAppearanceTransition();
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated) {
    // Null entries are dropped, because transition() and showTop() dereference every screen.
    vcs.erase(std::remove(vcs.begin(), vcs.end(), nullptr), vcs.end());
    transition(std::move(vcs), animated);
}

void NavigationController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    // Routing through a push means a null or duplicate child is ignored.
    pushViewController(child, false);
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& vc, bool animated) {
    adopt();
    // A screen already on the stack is not pushed a second time.
    if (!vc || std::find(children_.begin(), children_.end(), vc) != children_.end()) return;
    auto stack = children_;
    stack.push_back(vc);
    transition(std::move(stack), animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    adopt();
    // The root is never popped; with fewer than two screens, nothing happens and null is returned.
    if (children_.size() < 2) return nullptr;
    auto top = children_.back();
    auto stack = children_;
    stack.pop_back();
    transition(std::move(stack), animated);
    return top;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& vc, bool animated) {
    adopt();
    auto it = std::find(children_.begin(), children_.end(), vc);
    if (it == children_.end()) return {};
    // Returns the screens above vc. For example, with the stack A, B, C, D, popping to B returns C
    // and D and leaves A and B.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, children_.end());
    transition({children_.begin(), it + 1}, animated);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    adopt();
    if (children_.empty()) return {};
    return popToViewController(children_.front(), animated);
}

}  // namespace platform
