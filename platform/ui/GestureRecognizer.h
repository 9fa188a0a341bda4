#pragma once
// Gesture recognisers (UIGestureRecognizer): attached to a view, fed the touches that start on it
// or inside it, they call their actions when they recognise their gesture.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform {

class View;
struct Touch;

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(const std::shared_ptr<GestureRecognizer>&)>;
    GestureRecognizer() = default;
    virtual ~GestureRecognizer() = default;

    // The action runs only while `target` lives (targets are not retained).
    void addTarget(std::weak_ptr<void> target, Action action);
    std::shared_ptr<View> view() const { return view_.lock(); }
    void setView(std::weak_ptr<View> view) { view_ = std::move(view); }
    GestureRecognizerState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool c) { cancelsTouchesInView_ = c; }
    // Whether it also sees touches that begin on a control inside its view (a scroll view's drag
    // does: a finger that moves off a button scrolls).
    bool takesTouchesFromControls() const { return takesTouchesFromControls_; }
    void setTakesTouchesFromControls(bool t) { takesTouchesFromControls_ = t; }
    // Where the current (or last) touch is, in `view`'s bounds (none: the window).
    Point locationInView(const View* view) const;

    // Fed by the window.
    virtual void touchesBegan(const Touch& touch) = 0;
    // The finger moved (window coordinates in `touch`).
    virtual void touchesMoved(const Touch& touch);
    virtual void touchesEnded(const Touch& touch) = 0;
    virtual void touchesCancelled(const Touch& touch);
    // Whether this touch sequence recognised the gesture (the hit view's touch then is cancelled).
    bool recognizedInTouch() const { return recognizedInTouch_; }

protected:
    void setState(GestureRecognizerState state);
    void beginTouch(const Touch& touch);
    Point lastLocation_;

private:
    struct Target {
        std::weak_ptr<void> target;
        Action action;
    };
    std::weak_ptr<View> view_;
    std::vector<Target> targets_;
    GestureRecognizerState state_ = GestureRecognizerState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool takesTouchesFromControls_ = false;
    bool recognizedInTouch_ = false;
};

}  // namespace platform
