/*
 * Draws a circular progress indicator in the tint colour: an outer border circle and an arc that
 * starts at the top and grows clockwise with progress, or a solid disc while filled. An optional
 * central view is kept as a centred square inside the ring. setProgress clamps its input and
 * redraws and calls progressChanged_ only when the value actually changes. A touch fills the disc
 * when fillOnTouch_ is set, and the end or cancel of a touch always clears it.
 */
#include "platform/ui/RingProgressView.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

namespace platform {

namespace {
// The system tint: the blue of buttons and links.
const Color kSystemTint{0.0, 122.0 / 255.0, 1.0};
// In cairo's y-down space, -π/2 points to twelve o'clock and rising angles turn clockwise.
constexpr double kTop = -M_PI / 2;
}  // namespace

RingProgressView::RingProgressView(const Rect& frame) : View(frame), tintColor_(kSystemTint) {}

void RingProgressView::setCentralView(std::shared_ptr<View> view) {
    if (centralView_) centralView_->removeFromSuperview();
    centralView_ = std::move(view);
    if (centralView_) addSubview(centralView_);
    setNeedsLayout();
}

void RingProgressView::setBorderWidth(double width) {
    // Negative widths become 0, which turns off that part of the drawing.
    borderWidth_ = std::max(0.0, width);
    setNeedsDisplay();
}

void RingProgressView::setLineWidth(double width) {
    lineWidth_ = std::max(0.0, width);
    setNeedsDisplay();
}

void RingProgressView::setTintColor(const Color& color) {
    tintColor_ = color;
    setNeedsDisplay();
}

void RingProgressView::setProgress(double progress) {
    // NaN or an infinite value becomes 0, and 1.4 becomes 1; copying the callback lets it replace
    // progressChanged_ during the call without destroying the running function.
    double value = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    if (value == progress_) return;
    progress_ = value;
    setNeedsDisplay();
    if (auto block = progressChanged_) block(*this, progress_);
}

void RingProgressView::layoutSubviews() {
    if (!centralView_) return;
    auto b = bounds();
    // The central view fills the space inside the ring.
    double inset = borderWidth_ + lineWidth_ + 4;
    double side = std::max(0.0, std::min(b.width(), b.height()) - 2 * inset);
    centralView_->setFrame({b.midX() - side / 2, b.midY() - side / 2, side, side});
}

void RingProgressView::drawContent(cairo_t* cr) const {
    auto b = bounds();
    // Taking the radius from the smaller side keeps the circle inside the bounds; a zero-size view
    // draws nothing.
    double radius = std::min(b.width(), b.height()) / 2;
    if (radius <= 0) return;
    cairo_set_source_rgba(cr, tintColor_.red(), tintColor_.green(), tintColor_.blue(), tintColor_.alpha());
    if (filled_) {
        cairo_new_path(cr);
        cairo_arc(cr, b.midX(), b.midY(), radius, 0, 2 * M_PI);
        cairo_fill(cr);
        return;
    }
    if (borderWidth_ > 0) {
        cairo_new_path(cr);
        // Stroking at radius minus half the border width puts the border's outer edge on the
        // circle's edge.
        cairo_arc(cr, b.midX(), b.midY(), radius - borderWidth_ / 2, 0, 2 * M_PI);
        cairo_set_line_width(cr, borderWidth_);
        cairo_stroke(cr);
    }
    if (progress_ > 0 && lineWidth_ > 0) {
        // The arc runs just inside the border, a hair's gap between them.
        double arcRadius = radius - borderWidth_ - 1 - lineWidth_ / 2;
        if (arcRadius <= 0) return;
        cairo_new_path(cr);
        cairo_arc(cr, b.midX(), b.midY(), arcRadius, kTop, kTop + 2 * M_PI * progress_);
        cairo_set_line_width(cr, lineWidth_);
        cairo_stroke(cr);
    }
}

void RingProgressView::setFilled(bool filled) {
    if (filled_ == filled) return;
    filled_ = filled;
    setNeedsDisplay();
}

void RingProgressView::touchesBegan(const Touch&) {
    if (fillOnTouch_) setFilled(true);
}

// The fill clears on end or cancel whatever fillOnTouch_ is, so a disc set by code is also cleared
// by a touch.
void RingProgressView::touchesEnded(const Touch&) { setFilled(false); }

void RingProgressView::touchesCancelled(const Touch&) { setFilled(false); }

}  // namespace platform
