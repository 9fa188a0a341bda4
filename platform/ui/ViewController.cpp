/*
 * Builds the controller's view on first request (from the interface file, else a plain
 * screen-sized view), links children to parents weakly, and steps appearance through will and did
 * states that cascade to appearanceChildren. Modal presentation is hosted by the outermost
 * ancestor: its presented_ owns the shown controller, which keeps a weak link back. Presenting and
 * dismissing run the begin and end transitions on both sides at once; the host is told only when
 * the full-screen style covers it.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace platform {

ViewController::ViewController(std::optional<std::string> nibName)
    : nibName_(std::move(nibName)),
      navigationItem_(std::make_shared<NavigationItem>()),
      tabBarItem_(std::make_shared<TabBarItem>()) {}

ViewController::~ViewController() = default;

std::shared_ptr<View> ViewController::view() {
    if (!view_) {
        loadView();
        // A loadView override that sets no view still gets a screen-sized plain one, so
        // viewDidLoad always has a view.
        if (!view_) view_ = std::make_shared<View>(Screen::mainScreen().bounds());
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() {
    if (nibName_) {
        // If the interface file yields no view, this falls through to the plain screen-sized view.
        if (auto view = InterfaceFile::load(*nibName_, *this)) {
            view_ = view;
            return;
        }
    }
    view_ = std::make_shared<View>(Screen::mainScreen().bounds());
}

void ViewController::setTitle(std::optional<std::string> title) {
    title_ = title;
    navigationItem_->setTitle(title);
    tabBarItem_->setTitle(title);
}

void ViewController::setParent(const std::shared_ptr<ViewController>& child,
                               const std::shared_ptr<ViewController>& parent) {
    // Only the weak link changes; no children_ list is touched.
    child->parent_ = parent;
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    // Null and self are ignored. Detaching first means a child re-added to the same parent moves
    // to the end instead of appearing twice.
    if (!child || child.get() == this) return;
    child->removeFromParentViewController();
    children_.push_back(child);
    child->parent_ = weak_from_this();
}

void ViewController::removeFromParentViewController() {
    auto parent = parentViewController();
    if (!parent) return;
    // Needs this controller to be owned by a shared_ptr; every entry for it in the parent's list
    // is erased.
    auto self = shared_from_this();
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    parent_.reset();
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Starts at the parent, so the controller itself never matches; the nearest ancestor of the
    // type wins.
    for (auto p = parentViewController(); p; p = p->parentViewController()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto p = parentViewController(); p; p = p->parentViewController()) {
        if (auto tab = std::dynamic_pointer_cast<TabBarController>(p)) return tab;
    }
    return nullptr;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // A repeated call in the same direction is dropped: appearing while Appearing or Appeared,
    // disappearing while Disappearing or Disappeared.
    if (appearing && isAppearing()) return;
    if (!appearing && !isAppearing()) return;
    // Kept for the matching endAppearanceTransition, which takes no flag.
    appearanceAnimated_ = animated;
    if (appearing) {
        // Loads the view before viewWillAppear so the callback can use it.
        view();
        appearance_ = Appearance::Appearing;
        viewWillAppear(animated);
    } else {
        appearance_ = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    for (auto& child : appearanceChildren()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    bool appeared = appearance_ == Appearance::Appearing;
    if (appeared) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        // With no begun transition, nothing happens and children are not told.
        return;
    }
    for (auto& child : appearanceChildren()) child->endAppearanceTransition();
    // Posted only on appearing, after every child has finished too.
    if (appeared) NotificationCenter::defaultCenter()->post(ViewControllerNotification::DidAppear, shared_from_this());
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                                           std::function<void()> completion) {
    if (!vc) return;
    // The presentation is made by the outermost container, as on the phone.
    std::shared_ptr<ViewController> host = shared_from_this();
    while (auto p = host->parentViewController()) host = p;
    if (host->presented_) {
        Log::write("Attempt to present a view controller on one that is already presenting");
        return;
    }
    // Checking isViewLoaded avoids loading the host's view just to look for a window.
    auto window = host->isViewLoaded() ? host->view()->window() : nullptr;
    if (!window) {
        Log::write("Attempt to present a view controller whose presenter is not in a window");
        return;
    }
    host->presented_ = vc;
    vc->presenting_ = host;
    auto view = vc->view();
    view->setFrame(window->bounds());
    window->addSubview(view);
    // OverFullScreen leaves the host on screen, so it gets no disappear calls; a host already off
    // screen is not told twice.
    bool covers = vc->modalPresentationStyle() == ModalPresentationStyle::FullScreen;
    bool hostShown = host->isAppearing();
    if (covers && hostShown) host->beginAppearanceTransition(false, animated);
    vc->beginAppearanceTransition(true, animated);
    if (covers && hostShown) host->endAppearanceTransition();
    vc->endAppearanceTransition();
    if (completion) completion();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    // Called on a presented screen (or a child of one) it asks its presenter.
    std::shared_ptr<ViewController> host = shared_from_this();
    if (!host->presented_) {
        while (auto p = host->parentViewController()) host = p;
        // From a child of the presented controller, the climb reaches the presented root, whose
        // presenting_ link leads to the host.
        if (!host->presented_) host = host->presenting_.lock();
    }
    // With nothing presented, completion still runs.
    if (!host || !host->presented_) {
        if (completion) completion();
        return;
    }
    auto vc = host->presented_;
    // Whatever the presented screen presents goes with it.
    if (vc->presented_) vc->dismissViewController(false);
    auto window = vc->view()->window();
    // A host whose window is gone or hidden is not told it appears again.
    bool covers = vc->modalPresentationStyle() == ModalPresentationStyle::FullScreen && window && !window->isHidden();
    vc->beginAppearanceTransition(false, animated);
    if (covers) host->beginAppearanceTransition(true, animated);
    // The view leaves the window before the did-callbacks run.
    vc->view()->removeFromSuperview();
    host->presented_.reset();
    vc->presenting_.reset();
    vc->endAppearanceTransition();
    if (covers) host->endAppearanceTransition();
    if (completion) completion();
}

}  // namespace platform
