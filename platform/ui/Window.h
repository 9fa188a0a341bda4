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
    void touchUp(Point p);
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
    };
    std::unique_ptr<ActiveTouch> active_;
};

}  // namespace platform
