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

    // A finger goes down, moves, and lifts, at `p` (window coordinates). touchDown returns the view
    // hit, if any. The touch goes to the hit view and to the recognisers of the views above it (a
    // control keeps its touches from those, except from a scroll view's drag). Once a recogniser
    // that cancels touches recognises its gesture while the finger moves (a scroll view's drag
    // past the slop, see ScrollView), the hit view's touch is cancelled at once and the other
    // recognisers let go; the innermost recogniser goes first.
    std::shared_ptr<View> touchDown(Point p);
    void touchMoved(Point p);
    // A finger that lifts where no move was reported has moved there first.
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
        // A recogniser took the touch over from the views under the finger.
        bool cancelled = false;
    };
    std::unique_ptr<ActiveTouch> active_;
};

}  // namespace platform
