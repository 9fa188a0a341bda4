/*
 * Draws a cairo progress arc over a full background arc and keeps a large label centred in the
 * view. setRatio() stores the clamped fraction, and drawContent() turns it into the length of the
 * front arc. radius() keeps both strokes inside the frame.
 */
#include "sdk/View/VLCircleProgress.h"

#include <algorithm>

#include <cairo.h>

VLCircleProgress::VLCircleProgress(const platform::Rect& frame) : platform::View(frame) { setup(); }

void VLCircleProgress::setup() {
    textLabel = std::make_shared<platform::Label>();
    textLabel->setFont(platform::Font::systemFontOfSize(60));
    textLabel->setTextColor(platform::Color::blueColor());
    textLabel->setTextAlignment(platform::TextAlignment::Center);
    addSubview(textLabel);
}

// Only stores the clamped value: 1.7 becomes 1 and -0.2 becomes 0.
void VLCircleProgress::setRatio(double ratio) { ratio_ = std::clamp(ratio, 0.0, 1.0); }

double VLCircleProgress::radius() const {
    auto f = frame();
    // A 100×80 frame with line widths 6 and 8 gives (80 - 8) / 2 = 36.
    return (std::min(f.width(), f.height()) - std::max(backLineWidth, progressLineWidth)) * 0.5;
}

void VLCircleProgress::layoutSubviews() {
    auto b = bounds();
    double w = b.width() * 0.8, h = b.height() * 0.5;
    // Bounds of 200×100 give a 160×50 label at (20, 25).
    textLabel->setFrame({b.midX() - w / 2, b.midY() - h / 2, w, h});
}

void VLCircleProgress::drawContent(cairo_t* cr) const {
    auto b = bounds();
    double r = radius();
    // A view no larger than the wider line leaves a radius of zero or less, and nothing is drawn.
    if (r <= 0) return;
    auto stroke = [&](const platform::Color& c, double width, double end) {
        // A fresh path keeps the arc from being joined to a point left by earlier drawing.
        cairo_new_path(cr);
        cairo_arc(cr, b.midX(), b.midY(), r, startAngle, end);
        cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha());
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    };
    stroke(backLineColor, backLineWidth, endAngle);
    // With the default angles and ratio 0.25, the arc ends at -π/2 + 2π·0.25 = 0, which is three
    // o'clock. A ratio of 0 draws no front arc.
    if (ratio_ > 0) stroke(progressLineColor, progressLineWidth, startAngle + (endAngle - startAngle) * ratio_);
}
