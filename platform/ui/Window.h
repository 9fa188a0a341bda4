#pragma once
// Windows (UIWindow): the top of a view tree, with a root view controller, key status and the
// delivery of touches to the view under the finger and the gesture recognisers above it.
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

class ViewController;

class Window : public View {
public:
    explicit Window(const Rect& frame);
    Window();
    ~Window() override;

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<ViewController> root);
    // Makes this the application's key window and shows it.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    void setHidden(bool hidden) override;

    // A finger goes down, and lifts, at `p` (window coordinates). Returns the view hit, if any.
    std::shared_ptr<View> touchDown(Point p);
    // The finger moves to `p` while down. Over a scroll view that can scroll, a move past the slop
    // scrolls it and cancels the touch for the views under the finger (see ScrollPan).
    void touchMoved(Point p);
    void touchUp(Point p);
    // The wheel turns over `p`: the scroll view there moves its content by `delta` points.
    // Returns whether anything scrolled.
    bool scrollWheel(Point p, Point delta);
    // Down and up at the same point.
    std::shared_ptr<View> tap(Point p);

    void layoutSubviews() override;

private:
    void appearRootIfReady();
    std::shared_ptr<ViewController> root_;
    bool rootAppeared_ = false;

    struct ActiveTouch {
        Touch touch;
        std::vector<std::shared_ptr<class GestureRecognizer>> recognizers;
        // Set when the touch began over a scroll view that can scroll.
        std::unique_ptr<class ScrollPan> pan;
    };
    std::unique_ptr<ActiveTouch> active_;
};

}  // namespace platform
