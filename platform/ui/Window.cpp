/*
 * Hosts a root view controller at the top of a view tree and delivers one finger's touches to the
 * view under it and to the gesture recognisers of the views above it. The window starts hidden.
 * The root's view is inserted and given appearance callbacks only once a root is set and the
 * window is shown. touchDown hit-tests and collects the recognisers into active_, and touchMoved
 * and touchUp feed that same record until the finger lifts. At most one touch is active at a time.
 */
#include "platform/ui/Window.h"

#include "platform/Application.h"
#include "platform/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollPan.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace platform {

// The base setHidden is called directly: the override calls shared_from_this, which cannot work
// inside a constructor.
Window::Window(const Rect& frame) : View(frame) { View::setHidden(true); }

Window::Window() : Window(Screen::mainScreen().bounds()) {}

Window::~Window() = default;

void Window::setRootViewController(std::shared_ptr<ViewController> root) {
    // Setting the same root again is a no-op rather than a disappear and reappear.
    if (root_ == root) return;
    if (root_) {
        // Only a root that appeared gets disappearance callbacks; a loaded but never shown root's
        // view is just detached.
        if (rootAppeared_) {
            root_->beginAppearanceTransition(false, false);
            root_->view()->removeFromSuperview();
            root_->endAppearanceTransition();
        } else if (root_->isViewLoaded()) {
            root_->view()->removeFromSuperview();
        }
    }
    // This is cleared before the swap so that appearRootIfReady treats the new root as not yet
    // shown.
    rootAppeared_ = false;
    root_ = std::move(root);
    appearRootIfReady();
}

void Window::appearRootIfReady() {
    // These guards let both setRootViewController and setHidden(false) call this, whichever
    // happens last.
    if (!root_ || isHidden() || rootAppeared_) return;
    rootAppeared_ = true;
    auto view = root_->view();
    view->setFrame(bounds());
    // Index 0 puts the root's view behind any other subviews of the window.
    insertSubview(view, 0);
    root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition();
}

void Window::setHidden(bool hidden) {
    View::setHidden(hidden);
    if (!hidden) {
        // Each showing registers the window with the application, so the window must be owned by a
        // shared_ptr.
        Application::shared()->addWindow(std::static_pointer_cast<Window>(shared_from_this()));
        appearRootIfReady();
    }
}

void Window::makeKeyWindow() {
    Application::shared()->setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
}

void Window::makeKeyAndVisible() {
    makeKeyWindow();
    setHidden(false);
}

bool Window::isKeyWindow() const { return Application::shared()->keyWindow().get() == this; }

void Window::layoutSubviews() {
    // This is skipped before appearance, so layout never loads the root's view early.
    if (rootAppeared_ && root_ && root_->isViewLoaded()) root_->view()->setFrame(bounds());
}

std::shared_ptr<View> Window::touchDown(Point p) {
    // A touch still down is lifted at its last location before a new one starts.
    if (active_) touchUp(active_->touch.location);
    // Layout runs first so hit testing sees current frames.
    layoutIfNeeded();
    auto hit = hitTest(p);
    if (!hit) return nullptr;
    active_ = std::make_unique<ActiveTouch>();
    active_->touch = {p, hit};
    // Recognisers of the hit view and of the views above it, innermost first; a control keeps its
    // own touches from the recognisers of the views that hold it, as on the phone, but a scroll
    // view's drag still takes a finger that moves off a button.
    bool pastControl = false;
    for (auto v = hit; v; v = v->superview()) {
        for (auto& r : v->gestureRecognizers()) {
            if (r->isEnabled() && (!pastControl || r->takesTouchesFromControls())) active_->recognizers.push_back(r);
        }
        // The control's own recognisers were already added before this flag is set, so only outer
        // views' recognisers are filtered.
        if (std::dynamic_pointer_cast<Control>(v)) pastControl = true;
    }
    for (auto& r : active_->recognizers) r->touchesBegan(active_->touch);
    hit->touchesBegan(active_->touch);
    setNeedsDisplay();
    return hit;
}

void Window::touchMoved(Point p) {
    if (!active_) return;
    auto& touch = *active_;
    touch.touch.location = p;
    // After a takeover only the winner sees moves; the hit view gets nothing more.
    if (touch.cancelled) {
        for (auto& r : touch.recognizers) r->touchesMoved(touch.touch);
        return;
    }
    // Innermost first: the first that recognises its gesture takes the touch, the rest let go.
    std::shared_ptr<GestureRecognizer> winner;
    auto recognizers = touch.recognizers;
    for (auto& r : recognizers) {
        r->touchesMoved(touch.touch);
        if (r->recognizedInTouch() && r->cancelsTouchesInView()) {
            winner = r;
            break;
        }
    }
    if (!winner) {
        if (auto view = touch.touch.view.lock()) view->touchesMoved(touch.touch);
        return;
    }
    touch.cancelled = true;
    for (auto& r : recognizers) {
        if (r != winner) r->touchesCancelled(touch.touch);
    }
    touch.recognizers = {winner};
    if (auto view = touch.touch.view.lock()) view->touchesCancelled(touch.touch);
    setNeedsDisplay();
}

bool Window::scrollWheel(Point p, Point delta) {
    layoutIfNeeded();
    // Offsets are compared, so a scroll that leaves the offset unchanged returns false.
    auto scroller = ScrollPan::scrollViewFor(hitTest(p));
    if (!scroller) return false;
    Point before = scroller->contentOffset();
    ScrollPan::scrollBy(*scroller, delta);
    return scroller->contentOffset() != before;
}

void Window::touchUp(Point p) {
    if (!active_) return;
    // The finger may lift where no move was reported (moves are folded together under load).
    if (active_->touch.location != p) touchMoved(p);
    // active_ is emptied before any callbacks, so one that starts a new touch finds none active.
    auto touch = std::move(active_);
    touch->touch.location = p;
    setNeedsDisplay();
    if (touch->cancelled) {
        for (auto& r : touch->recognizers) r->touchesEnded(touch->touch);
        return;
    }
    bool cancelled = false;
    for (auto& r : touch->recognizers) {
        // The long-press timer may have fired while the finger was down.
        if (r->recognizedInTouch() && r->cancelsTouchesInView()) cancelled = true;
    }
    // A recogniser that recognises only on the lift still cancels the view's touch, which then
    // gets touchesCancelled instead of touchesEnded.
    for (auto& r : touch->recognizers) {
        r->touchesEnded(touch->touch);
        if (r->recognizedInTouch() && r->cancelsTouchesInView()) cancelled = true;
    }
    auto view = touch->touch.view.lock();
    if (!view) return;
    if (cancelled) {
        view->touchesCancelled(touch->touch);
    } else {
        view->touchesEnded(touch->touch);
    }
}

std::shared_ptr<View> Window::tap(Point p) {
    auto hit = touchDown(p);
    touchUp(p);
    // Work posted by the touch handlers runs before tap returns.
    RunLoop::drain();
    return hit;
}

}  // namespace platform
