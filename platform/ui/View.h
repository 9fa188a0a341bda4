#pragma once
// Views (UIView): a rectangle in its superview with a background, subviews, a layout pass, hit
// testing, gesture recognisers and first-responder handling. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/KeyframeAnimation.h"

typedef struct _cairo cairo_t;

namespace platform {

class GestureRecognizer;
class Window;
struct Touch;

enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1 << 0,
    AutoresizingFlexibleWidth = 1 << 1,
    AutoresizingFlexibleRightMargin = 1 << 2,
    AutoresizingFlexibleTopMargin = 1 << 3,
    AutoresizingFlexibleHeight = 1 << 4,
    AutoresizingFlexibleBottomMargin = 1 << 5,
};

class View : public std::enable_shared_from_this<View> {
public:
    explicit View(const Rect& frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry. The centre is where the anchor point of the bounds sits in the superview (the
    // layer's position); the frame is the box around the transformed bounds placed there.
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    const Rect& bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center) {
        center_ = center;
        setNeedsDisplay();
    }
    const ScaleTransform& transform() const { return transform_; }
    void setTransform(const ScaleTransform& t) {
        transform_ = t;
        setNeedsDisplay();
    }
    // The point of the bounds, in unit coordinates, that the centre holds and the transform turns
    // about ({0.5, 0.5}: the middle). Changing it keeps the centre and moves the frame.
    Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Point anchor) {
        anchorPoint_ = anchor;
        setNeedsDisplay();
    }

    // Layer animations, recorded under their keys (a new one replaces the key's old one). Changes
    // show at once here: what is drawn is the model, except that a transform animation kept after
    // its end (fill mode forwards, not removed on completion) shows its last frame. An animation
    // removed on completion is gone once its duration has passed on the process clock.
    void addAnimation(const KeyframeAnimation& animation, const std::string& key);
    std::optional<KeyframeAnimation> animationForKey(const std::string& key) const;
    void removeAllAnimations();
    // The transform drawn: the model's, or a kept animation's last frame.
    ScaleTransform presentationTransform() const;

    // Look.
    const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& c) {
        backgroundColor_ = c;
        setNeedsDisplay();
    }
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden) {
        hidden_ = hidden;
        setNeedsDisplay();
    }
    double alpha() const { return alpha_; }
    void setAlpha(double a) {
        alpha_ = a;
        setNeedsDisplay();
    }
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool c) { clipsToBounds_ = c; }
    // The layer's corner radius, border width and border colour.
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { cornerRadius_ = r; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { borderWidth_ = w; }
    const Color& borderColor() const { return borderColor_; }
    void setBorderColor(const Color& c) { borderColor_ = c; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned m) { autoresizingMask_ = m; }

    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    // This view when its tag matches, else the first match in its subviews, depth first.
    std::shared_ptr<View> viewWithTag(long tag);

    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }

    // Hierarchy.
    std::shared_ptr<View> superview() const { return superview_ ? superview_->weak_from_this().lock() : nullptr; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    bool isDescendantOfView(const View& view) const;
    // The window the view is in, or none.
    std::shared_ptr<Window> window() const;

    // Told before the view joins another superview or leaves its own (none).
    virtual void willMoveToSuperview(View* /*newSuperview*/) {}

    // Layout pass.
    void setNeedsLayout() { needsLayout_ = true; }
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const { return bounds_.size.width > 0 ? bounds_.size : size; }
    void sizeToFit();

    // Points in this view's bounds to and from another view's (none: the window).
    Point convertPointToView(Point p, const View* view) const;
    Point convertPointFromView(Point p, const View* view) const;
    Rect convertRectToView(const Rect& r, const View* view) const;

    // The deepest visible, interactive view under `p` (bounds coordinates); a point outside a
    // view's bounds never reaches its subviews.
    virtual std::shared_ptr<View> hitTest(Point p);
    virtual bool pointInside(Point p) const { return bounds_.contains(p); }

    // Gesture recognisers; the view owns them.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // Touches delivered by the window to the hit view (location in window coordinates).
    virtual void touchesBegan(const Touch&) {}
    virtual void touchesMoved(const Touch&) {}
    virtual void touchesEnded(const Touch&) {}
    virtual void touchesCancelled(const Touch&) {}

    // Responder chain: one first responder at a time (the field being edited).
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<View> currentFirstResponder();
    // Makes the first responder inside this view give up its status.
    bool endEditing(bool force);

    // Content drawn above the background and below the subviews, in bounds coordinates.
    virtual void drawContent(cairo_t*) const {}
    // What this view shows has changed: a screen showing it redraws at its next frame. Changes
    // of geometry, hierarchy, look and layout mark it themselves.
    void setNeedsDisplay() const;

protected:
    // Hooks for the responder handling of subclasses.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}

private:
    // A point of this view's bounds in its superview's bounds, and back.
    Point toSuperview(Point p) const;
    Point fromSuperview(Point p) const;
    void resizeSubviews(Size oldSize);
    void removeFromSuperviewQuietly();

    Point center_;
    Rect bounds_;
    ScaleTransform transform_;
    Point anchorPoint_{0.5, 0.5};
    std::map<std::string, KeyframeAnimation> animations_;
    Color backgroundColor_ = Color::clearColor();
    bool hidden_ = false;
    double alpha_ = 1.0;
    bool clipsToBounds_ = false;
    double cornerRadius_ = 0, borderWidth_ = 0;
    Color borderColor_ = Color::blackColor();
    unsigned autoresizingMask_ = AutoresizingNone;
    long tag_ = 0;
    bool userInteractionEnabled_ = true;
    bool needsLayout_ = true;
    bool layingOut_ = false;  // in this view's own layoutSubviews
    // Raw, because views add subviews in their constructors, before they are shared; a view clears
    // its subviews' link when it goes.
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
};

// One finger on the screen, as the window delivers it.
struct Touch {
    Point location;  // window coordinates
    std::weak_ptr<View> view;
    Point locationInView(const View* v) const { return v ? v->convertPointFromView(location, nullptr) : location; }
};

}  // namespace platform
