/*
 * Draws through a stored function, and is made with user interaction off.
 */
#include "platform/ui/DrawingView.h"

namespace platform {

DrawingView::DrawingView(Drawing draw, const Rect& frame) : View(frame), draw_(std::move(draw)) {
    setUserInteractionEnabled(false);
}

void DrawingView::drawContent(cairo_t* cr) const {
    if (draw_) draw_(cr, bounds());
}

}  // namespace platform
