/*
 * Builds a tree of views, each with bounds, a centre, an anchor point and a scale transform that
 * map points to and from its superview. Frame, point and rect conversion and hit testing are all
 * built on toSuperview and fromSuperview. A parent holds its subviews by shared_ptr, and each
 * child keeps a raw pointer back, cleared on removal or when the parent is destroyed. Size changes
 * mark layout as needed and resize autoresizing subviews, and layoutIfNeeded then runs
 * layoutSubviews from the top down. One process-wide weak pointer holds the first responder, and
 * taking a view out of the tree resigns it.
 */
#include "platform/ui/View.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/ui/DisplayMark.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// The one first responder of the process (the phone has one per window; the program has one
// window that takes input).
std::weak_ptr<View>& firstResponder() {
    // The holder is never destroyed, so it stays usable while other statics are torn down at exit.
    static auto* responder = new std::weak_ptr<View>();
    return *responder;
}

}  // namespace

// The qualified call makes plain that View's own setFrame runs here, never a subclass override.
View::View(const Rect& frame) { View::setFrame(frame); }

View::~View() {
    for (auto& sub : subviews_) sub->superview_ = nullptr;
}

// The frame is the box around the four bounds corners mapped into the superview. Bounds 100×50,
// anchor 0.5, centre (200,100) and scale 2 give corners from 100 to 300 and 50 to 150, so the
// frame is {100,50,200,100}. A flip (scale -1) still yields a positive width.
Rect View::frame() const {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (Point corner : {Point{bounds_.minX(), bounds_.minY()}, Point{bounds_.maxX(), bounds_.minY()},
                         Point{bounds_.minX(), bounds_.maxY()}, Point{bounds_.maxX(), bounds_.maxY()}}) {
        Point p = toSuperview(corner);
        x0 = first ? p.x : std::min(x0, p.x), x1 = first ? p.x : std::max(x1, p.x);
        y0 = first ? p.y : std::min(y0, p.y), y1 = first ? p.y : std::max(y1, p.y);
        first = false;
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void View::setFrame(const Rect& frame) {
    // As on the phone, a frame set under a rotation is only meaningful without it.
    double w = transform_.sx != 0 ? frame.width() / transform_.sx : 0;
    double h = transform_.sy != 0 ? frame.height() / transform_.sy : 0;
    // The centre lands on the anchor point of the frame: x 100, width 200 and anchor 0.5 put it at
    // x 200.
    center_ = {frame.minX() + frame.width() * anchorPoint_.x, frame.minY() + frame.height() * anchorPoint_.y};
    setBounds({bounds_.origin, {w, h}});
}

Point View::toSuperview(Point p) const {
    Point local{p.x - bounds_.minX() - bounds_.width() * anchorPoint_.x,
                p.y - bounds_.minY() - bounds_.height() * anchorPoint_.y};
    Point moved = transform_.apply(local);
    return {moved.x + center_.x, moved.y + center_.y};
}

Point View::fromSuperview(Point p) const {
    Point local = transform_.invert({p.x - center_.x, p.y - center_.y});
    return {local.x + bounds_.width() * anchorPoint_.x + bounds_.minX(),
            local.y + bounds_.height() * anchorPoint_.y + bounds_.minY()};
}

void View::addAnimation(const KeyframeAnimation& animation, const std::string& key) {
    auto& recorded = animations_[key] = animation;
    recorded.beginTime = Clock::now();
    setNeedsDisplay();
}

std::optional<KeyframeAnimation> View::animationForKey(const std::string& key) const {
    auto it = animations_.find(key);
    if (it == animations_.end() || it->second.hasEnded(Clock::now())) return std::nullopt;
    return it->second;
}

void View::removeAllAnimations() {
    animations_.clear();
    setNeedsDisplay();
}

ScaleTransform View::presentationTransform() const {
    double now = Clock::now();
    const KeyframeAnimation* shown = nullptr;
    for (const auto& [key, animation] : animations_) {
        // Only transform animations that are still running and keep their last frame take part.
        // The one begun latest wins, and on equal begin times the later one in the map wins.
        if (animation.keyPath != "transform" || animation.values.empty() || animation.hasEnded(now)) continue;
        if (!animation.keepsLastFrame()) continue;
        if (!shown || animation.beginTime >= shown->beginTime) shown = &animation;
    }
    return shown ? shown->lastFrame() : transform_;
}

void View::setBounds(const Rect& bounds) {
    Size old = bounds_.size;
    bounds_ = bounds;
    setNeedsDisplay();
    // Only a change of size calls for layout and for resizing subviews; moving the origin just
    // redraws.
    if (old != bounds.size) {
        needsLayout_ = true;
        resizeSubviews(old);
    }
}

void View::resizeSubviews(Size oldSize) {
    // A view that had neither width nor height has no old size to scale from, so its subviews keep
    // their frames.
    if (oldSize.width <= 0 && oldSize.height <= 0) return;
    double dw = bounds_.width() - oldSize.width, dh = bounds_.height() - oldSize.height;
    for (auto& sub : subviews_) {
        unsigned m = sub->autoresizingMask_;
        if (m == AutoresizingNone) continue;
        Rect f = sub->frame();
        // Share the change among the flexible parts, as the platform's autoresizing does.
        auto share = [](double delta, bool a, bool b, bool c, double& pa, double& pb) {
            // The change is split evenly among the flexible parts, and only the left or top margin
            // and the size are applied, since the far margin follows. Growing 30 wide with all
            // three flexible moves x by 10 and adds 10 to the width.
            int n = a + b + c;
            if (n == 0) return;
            if (a) pa += delta / n;
            if (b) pb += delta / n;
        };
        double dx = 0, dwidth = 0, dy = 0, dheight = 0;
        share(dw, m & AutoresizingFlexibleLeftMargin, m & AutoresizingFlexibleWidth,
              m & AutoresizingFlexibleRightMargin, dx, dwidth);
        share(dh, m & AutoresizingFlexibleTopMargin, m & AutoresizingFlexibleHeight,
              m & AutoresizingFlexibleBottomMargin, dy, dheight);
        sub->setFrame({f.minX() + dx, f.minY() + dy, f.width() + dwidth, f.height() + dheight});
    }
}

std::shared_ptr<View> View::viewWithTag(long tag) {
    // The search is depth-first, this view before its subviews in order, and the first match wins.
    if (tag_ == tag) return shared_from_this();
    for (auto& sub : subviews_) {
        if (auto found = sub->viewWithTag(tag)) return found;
    }
    return nullptr;
}

void View::addSubview(const std::shared_ptr<View>& view) { insertSubview(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
    if (!view || view.get() == this) return;
    // This extra reference keeps the view alive while it is erased from its old list and before it
    // is inserted again.
    auto keep = view;
    // Moving within the same parent only reorders it, without telling willMoveToSuperview.
    if (view->superview_ == this) {
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
    } else {
        view->willMoveToSuperview(this);
        view->removeFromSuperviewQuietly();
    }
    // An index past the end appends.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<long>(index), view);
    view->superview_ = this;
    view->needsLayout_ = true;
    // Subviews a view's own layout pass adds are laid out in that pass: no reason for another.
    if (!layingOut_) needsLayout_ = true;
    setNeedsDisplay();
}

void View::removeFromSuperview() {
    if (!superview_) return;
    willMoveToSuperview(nullptr);
    removeFromSuperviewQuietly();
}

void View::removeFromSuperviewQuietly() {
    View* parent = superview_;
    if (!parent) return;
    // A field that leaves the screen stops being edited.
    if (auto fr = currentFirstResponder(); fr && (fr.get() == this || fr->isDescendantOfView(*this))) {
        fr->resignFirstResponder();
    }
    // The parent's list may hold the last reference to this view; without this, erasing it would
    // destroy the view mid-method.
    auto keepAlive = weak_from_this().lock();
    auto& subs = parent->subviews_;
    subs.erase(std::remove_if(subs.begin(), subs.end(), [this](const auto& v) { return v.get() == this; }), subs.end());
    superview_ = nullptr;
    if (!parent->layingOut_) parent->needsLayout_ = true;
    setNeedsDisplay();
}

void View::setNeedsDisplay() const { DisplayMark::set(); }

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    // Inserting again at the end puts the view last, where it is drawn over its siblings and
    // hit-tested first.
    if (view && view->superview_ == this) insertSubview(view, subviews_.size());
}

bool View::isDescendantOfView(const View& view) const {
    for (const View* v = superview_; v; v = v->superview_) {
        if (v == &view) return true;
    }
    return false;
}

std::shared_ptr<Window> View::window() const {
    const View* v = this;
    while (v->superview_) v = v->superview_;
    // Only a tree whose root is a Window has a window; a detached tree gives null.
    auto* w = dynamic_cast<const Window*>(v);
    return w ? std::static_pointer_cast<Window>(std::const_pointer_cast<View>(w->weak_from_this().lock())) : nullptr;
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        needsLayout_ = false;
        setNeedsDisplay();
        // While layingOut_ is set, subviews added or removed by layoutSubviews do not mark this
        // view for another pass.
        layingOut_ = true;
        layoutSubviews();
        layingOut_ = false;
    }
    // Layout may add or remove subviews: walk a copy.
    auto subs = subviews_;
    for (auto& sub : subs) sub->layoutIfNeeded();
}

void View::sizeToFit() {
    Size s = sizeThatFits(bounds_.size);
    Rect f = frame();
    setFrame({f.origin, s});
}

Point View::convertPointToView(Point p, const View* view) const {
    // Up to the top of the tree, then down into `view`.
    const View* v = this;
    // The walk goes up until `view` or the root is reached; when `view` is an ancestor, the point
    // is already in its space.
    while (true) {
        const View* parent = v->superview_;
        if (!parent || v == view) break;
        p = v->toSuperview(p);
        v = parent;
    }
    // Otherwise the point, now in the root's space, is carried down into `view`.
    if (!view || view == v) return p;
    return view->convertPointFromView(p, nullptr);
}

Point View::convertPointFromView(Point p, const View* view) const {
    if (view) p = view->convertPointToView(p, nullptr);
    // The chain from the top down to this view.
    std::vector<const View*> chain;
    // The root is left out: its coordinates are the space every conversion starts from.
    for (const View* v = this; v->superview_; v = v->superview_) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        p = (*it)->fromSuperview(p);
    }
    return p;
}

Rect View::convertRectToView(const Rect& r, const View* view) const {
    Point a = convertPointToView(r.origin, view);
    Point b = convertPointToView({r.maxX(), r.maxY()}, view);
    // min and abs keep the size positive when a flip swaps the corners.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

std::shared_ptr<View> View::hitTest(Point p) {
    // A hidden or non-interactive view, or one with alpha below 0.01, takes no touches, and
    // neither do its subviews.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
    if (!pointInside(p)) return nullptr;
    // The last subview is drawn on top, so it is asked first.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        auto& sub = *it;
        if (auto hit = sub->hitTest(sub->fromSuperview(p))) return hit;
    }
    return shared_from_this();
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // A recognizer is attached to one view at a time, so it is taken off its old view first.
    if (auto old = recognizer->view()) old->removeGestureRecognizer(recognizer);
    recognizers_.push_back(recognizer);
    recognizer->setView(weak_from_this());
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    if (it == recognizers_.end()) return;
    recognizer->setView({});
    recognizers_.erase(it);
}

std::shared_ptr<View> View::currentFirstResponder() { return firstResponder().lock(); }

bool View::isFirstResponder() const { return currentFirstResponder().get() == this; }

bool View::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // If the present responder refuses to resign, this view does not take over.
    if (auto current = currentFirstResponder(); current && !current->resignFirstResponder()) return false;
    // The responder is recorded before the hook runs, so didBecomeFirstResponder already sees
    // isFirstResponder() true.
    firstResponder() = weak_from_this();
    didBecomeFirstResponder();
    return true;
}

bool View::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    // The responder is cleared first, so didResignFirstResponder sees isFirstResponder() false.
    firstResponder().reset();
    didResignFirstResponder();
    return true;
}

bool View::endEditing(bool) {
    auto current = currentFirstResponder();
    // Editing ends only for a responder in this view's subtree; with none there, the call returns
    // false.
    if (!current || (current.get() != this && !current->isDescendantOfView(*this))) return false;
    return current->resignFirstResponder();
}

}  // namespace platform
