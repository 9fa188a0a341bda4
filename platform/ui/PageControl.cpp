/*
 * Keeps the page count and the current page within range of each other. It lays out dots at a
 * fixed pitch, centred in the bounds. The same dot centres serve both drawing and deciding which
 * way a tap moves.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

namespace platform {

PageControl::PageControl(const Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(long pages) {
    pages_ = std::max(0L, pages);
    // Shrinking from 5 pages with page 4 current to 3 pages moves the current page to 2; with no
    // pages, it becomes 0.
    current_ = std::clamp(current_, 0L, std::max(0L, pages_ - 1));
}

void PageControl::setCurrentPage(long page) { current_ = std::clamp(page, 0L, std::max(0L, pages_ - 1)); }

Size PageControl::sizeForNumberOfPages(long pages) const {
    if (pages <= 0) return {0, kHeight};
    // Three pages give 2 × 16 + 7 = 39 points.
    return {(pages - 1) * kDotPitch + kDotDiameter, kHeight};
}

Size PageControl::sizeThatFits(Size) const { return sizeForNumberOfPages(pages_); }

Point PageControl::dotCenter(long page) const {
    double width = sizeForNumberOfPages(pages_).width;
    // With bounds 100 wide and 3 pages, (100 − 39)/2 + 3.5 puts the dots at x = 34, 50 and 66.
    double x = (bounds().width() - width) / 2 + kDotDiameter / 2 + page * kDotPitch;
    return {bounds().minX() + x, bounds().minY() + bounds().height() / 2};
}

void PageControl::touchesEnded(const Touch& touch) {
    Control::touchesEnded(touch);
    if (pages_ < 2 || !pointInside(touch.locationInView(this))) return;
    long before = current_;
    // A tap on or left of the current dot's centre goes back one page. At either end the clamp
    // leaves the page unchanged, so no event is sent.
    setCurrentPage(current_ + (touch.locationInView(this).x > dotCenter(current_).x ? 1 : -1));
    if (current_ != before) sendActionsForControlEvents(ControlEventValueChanged);
}

void PageControl::drawContent(cairo_t* cr) const {
    // No pages, or a single page with hidesForSinglePage set, draws nothing.
    if (pages_ <= 0 || (pages_ == 1 && hidesForSinglePage_)) return;
    for (long page = 0; page < pages_; ++page) {
        const Color& c = page == current_ ? currentTint_ : tint_;
        Point centre = dotCenter(page);
        cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha());
        cairo_arc(cr, centre.x, centre.y, kDotDiameter / 2, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

}  // namespace platform
