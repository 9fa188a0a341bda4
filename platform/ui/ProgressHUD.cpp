/*
 * Lays out and paints a dark rounded box centred in an overlay that holds an indicator, a title
 * label and a multi-line details label. The static helpers create an overlay the size of a view's
 * bounds and add it, find the topmost overlay by scanning subviews from the back, and hide it with
 * removal. layoutSubviews computes the box and indicator rectangles that drawContent paints, so
 * drawing reflects the last layout pass. Every hide cancels any pending delayed hide, so a timer
 * never hides an overlay that was already hidden and shown again.
 */
#include "platform/ui/ProgressHUD.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "platform/NotificationCenter.h"
#include "platform/Timer.h"
#include "platform/ui/CairoPath.h"

namespace platform {
namespace {

// kMargin pads the box's content and also keeps the box off the overlay's edges (hence 4 × kMargin
// off the width), kPadding separates stacked items, and kIndicatorSize is the side of the drawn
// ring.
constexpr double kMargin = 20, kPadding = 4, kIndicatorSize = 37;

}  // namespace

ProgressHUD::ProgressHUD(const Rect& frame) : View(frame) {
    label_ = std::make_shared<Label>();
    label_->setFont(Font::boldSystemFontOfSize(16));
    label_->setTextColor(Color::whiteColor());
    label_->setTextAlignment(TextAlignment::Center);
    details_ = std::make_shared<Label>();
    details_->setFont(Font::boldSystemFontOfSize(12));
    details_->setTextColor(Color::whiteColor());
    details_->setTextAlignment(TextAlignment::Center);
    details_->setNumberOfLines(0);
    addSubview(label_);
    addSubview(details_);
    // With flexible width and height the overlay keeps covering its superview when that view is
    // resized.
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

// Drops any pending delayed-hide timer so it is not left scheduled after the overlay is gone.
ProgressHUD::~ProgressHUD() { cancelDelayedHide(); }

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const std::shared_ptr<View>& view, bool animated) {
    if (!view) return nullptr;
    // Sized to the host's bounds, not its frame, so the overlay covers the host exactly in the
    // host's own coordinates.
    auto hud = std::make_shared<ProgressHUD>(view->bounds());
    view->addSubview(hud);
    hud->show(animated);
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const std::shared_ptr<View>& view) {
    if (!view) return nullptr;
    auto& subs = view->subviews();
    // Walks from the back because the last subview is drawn on top, so the most recently added
    // overlay is found first.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it)) return hud;
    }
    return nullptr;
}

bool ProgressHUD::hideHUDForView(const std::shared_ptr<View>& view, bool animated) {
    auto hud = HUDForView(view);
    if (!hud) return false;
    // Removal is turned on before hiding so that hide() takes the overlay out of the view tree.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    return true;
}

void ProgressHUD::setCustomView(std::shared_ptr<View> v) {
    // The old view leaves the overlay at once; the new one is added only by layoutSubviews, and
    // only in CustomView mode.
    if (customView_) customView_->removeFromSuperview();
    customView_ = std::move(v);
    setNeedsLayout();
}

void ProgressHUD::show(bool) {
    // DidShow is posted only on the change from hidden to showing, so repeated show calls post
    // once; weak_from_this().lock() gives a null object rather than throwing when no shared_ptr
    // owns the overlay.
    bool was = showing_;
    showing_ = true;
    setHidden(false);
    setAlpha(1);
    if (!was) NotificationCenter::defaultCenter()->post(ProgressHUDNotification::DidShow, weak_from_this().lock());
}

void ProgressHUD::cancelDelayedHide() {
    if (hideTimer_) hideTimer_->invalidate();
    hideTimer_.reset();
}

void ProgressHUD::hide(bool) {
    // Cancelling comes before the showing check, so even a redundant hide drops a scheduled
    // delayed hide.
    cancelDelayedHide();
    if (!showing_) return;
    showing_ = false;
    setAlpha(0);
    // Keep this overlay alive until it has left its superview.
    auto self = shared_from_this();
    // Without removal the overlay stays in place at alpha 0 and can be shown again.
    if (removeOnHide_) removeFromSuperview();
}

void ProgressHUD::hide(bool animated, double afterDelay) {
    cancelDelayedHide();
    std::weak_ptr<View> weak = weak_from_this();
    // The closure holds only a weak pointer, so the timer does not keep the overlay alive, and
    // nothing happens if it is gone when the timer fires.
    hideTimer_ = Timer::scheduled(afterDelay, false, [weak, animated](const std::shared_ptr<Timer>&) {
        if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) self->hide(animated);
    });
}

// Example: bounds 320 wide give maxWidth 240; in Indeterminate mode with a 100×20 label and no
// details, w = max(37, 100, 0) + 40 = 140 and h = 37 + 20 + 0 + 40 + 4 = 101.
void ProgressHUD::layoutSubviews() {
    Rect b = bounds();
    double maxWidth = b.width() - 4 * kMargin;
    std::shared_ptr<View> indicator;
    Size indicatorSize{};
    // The custom view keeps its own bounds size and is attached lazily here; in any other mode it
    // is detached, and Text mode reserves no indicator space.
    if (mode_ == ProgressHUDMode::CustomView && customView_) {
        indicator = customView_;
        indicatorSize = customView_->bounds().size;
        if (customView_->superview().get() != this) addSubview(customView_);
    } else if (customView_) {
        customView_->removeFromSuperview();
    }
    // The ring gets a square slot but no view; drawContent paints it into indicatorRect_.
    if (mode_ == ProgressHUDMode::Indeterminate) indicatorSize = {kIndicatorSize, kIndicatorSize};
    Size ls = label_->sizeThatFits({maxWidth, 0});
    Size ds = details_->sizeThatFits({maxWidth, 0});
    ls.width = std::min(ls.width, maxWidth);
    ds.width = std::min(ds.width, maxWidth);
    double w = std::max({indicatorSize.width, ls.width, ds.width}) + 2 * kMargin;
    double h = indicatorSize.height + ls.height + ds.height + 2 * kMargin;
    // Padding is added only between items that have height, matching the steps taken when placing
    // them below.
    if (ls.height > 0 && indicatorSize.height > 0) h += kPadding;
    if (ds.height > 0) h += kPadding;
    box_ = {b.midX() - w / 2, b.midY() - h / 2, w, h};
    double y = box_.minY() + kMargin;
    indicatorRect_ = {b.midX() - indicatorSize.width / 2, y, indicatorSize.width, indicatorSize.height};
    if (indicator) indicator->setFrame(indicatorRect_);
    y += indicatorSize.height + (indicatorSize.height > 0 && ls.height > 0 ? kPadding : 0);
    label_->setFrame({b.midX() - ls.width / 2, y, ls.width, ls.height});
    y += ls.height + (ds.height > 0 ? kPadding : 0);
    details_->setFrame({b.midX() - ds.width / 2, y, ds.width, ds.height});
}

void ProgressHUD::drawContent(cairo_t* cr) const {
    Rect b = bounds();
    if (dimBackground_) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
        cairo_rectangle(cr, b.minX(), b.minY(), b.width(), b.height());
        cairo_fill(cr);
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
    addRoundedRect(cr, box_.minX(), box_.minY(), box_.width(), box_.height(), 10);
    cairo_fill(cr);
    if (mode_ == ProgressHUDMode::Indeterminate) {
        // The activity ring, as a still picture.
        double r = indicatorRect_.width() / 2 - 3;
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_set_line_width(cr, 3);
        // The arc runs from angle 0 through three quarters of a turn, leaving a quarter gap so the
        // ring reads as activity.
        cairo_arc(cr, indicatorRect_.midX(), indicatorRect_.midY(), r, 0, 1.5 * M_PI);
        cairo_stroke(cr);
    }
}

}  // namespace platform
