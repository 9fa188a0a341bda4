/*
 * Draws a table's section index titles in a column of fixed-height slots and turns touches back
 * into title positions. titlesTop centres the column in the view's height, and both
 * rectForTitleAtIndex and indexAtPoint are derived from it, so drawing and hit testing always
 * agree. A touch that ends inside the bounds reports the nearest title's position through the
 * callback given at construction.
 */
#include "platform/ui/TableIndexView.h"

#include <cmath>

#include <cairo.h>

#include "platform/ui/Font.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextLayout.h"

namespace platform {
namespace {

// Shared by the text titles and the magnifier glyph, with components in Cairo's 0 to 1 range.
const Color kTint(0, 122 / 255.0, 1);

void drawMagnifier(cairo_t* cr, const Rect& r) {
    // A ring of radius 3.5 centred one point up and left of the slot centre, with a handle running
    // diagonally from 0.7 to 1.5 radii toward the lower right.
    double radius = 3.5, cx = r.midX() - 1, cy = r.midY() - 1;
    cairo_set_source_rgb(cr, kTint.red(), kTint.green(), kTint.blue());
    cairo_set_line_width(cr, 1.2);
    // Starts a fresh sub-path so the arc is not joined by a line to any earlier current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_move_to(cr, cx + radius * 0.7, cy + radius * 0.7);
    cairo_line_to(cr, cx + radius * 1.5, cy + radius * 1.5);
    cairo_stroke(cr);
}

}  // namespace

TableIndexView::TableIndexView(Tapped tapped) : tapped_(std::move(tapped)) {}

double TableIndexView::titlesTop() const {
    double total = kTitleHeight * static_cast<double>(titles_.size());
    // For example, 10 titles take 140 points, so in a 300-point-high view the column starts 80
    // points below the top; when the titles are taller than the view, the column starts at the top
    // and runs past the bottom.
    return bounds().minY() + std::max(0.0, (bounds().height() - total) / 2);
}

Rect TableIndexView::rectForTitleAtIndex(long index) const {
    if (index < 0 || index >= static_cast<long>(titles_.size())) return {};
    return {bounds().minX(), titlesTop() + kTitleHeight * static_cast<double>(index), bounds().width(), kTitleHeight};
}

long TableIndexView::indexAtPoint(Point p) const {
    if (!bounds().contains(p) || titles_.empty()) return -1;
    // floor makes points above the column negative, e.g. 5 points above gives floor(-5/14) = -1,
    // which the clamp turns into the first title.
    long i = static_cast<long>(std::floor((p.y - titlesTop()) / kTitleHeight));
    // A finger above or below the column means the nearest title, as on the phone.
    return std::clamp(i, 0L, static_cast<long>(titles_.size()) - 1);
}

void TableIndexView::drawContent(cairo_t* cr) const {
    Font font = Font::boldSystemFontOfSize(11);
    for (long i = 0; i < static_cast<long>(titles_.size()); ++i) {
        Rect r = rectForTitleAtIndex(i);
        // The search marker entry is drawn as a magnifier instead of as text.
        if (titles_[static_cast<size_t>(i)] == TableView::kIndexSearch) {
            drawMagnifier(cr, r);
        } else {
            TextLayout::draw(cr, titles_[static_cast<size_t>(i)], font, kTint, r, TextAlignment::Center, 1);
        }
    }
}

void TableIndexView::touchesEnded(const Touch& touch) {
    long i = indexAtPoint(touch.locationInView(this));
    // Touches that end outside the bounds or with no titles give -1 and report nothing.
    if (i >= 0 && tapped_) tapped_(i);
}

}  // namespace platform
