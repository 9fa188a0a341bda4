/*
 * Adds rounded-rectangle outlines to a cairo context's current path; it never fills or strokes, so
 * callers fill, stroke or clip afterwards.
 */
#include "platform/ui/CairoPath.h"

#include <algorithm>
#include <cmath>

namespace platform {

void addRoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // A width of 40, a height of 20 and a radius of 15 give a radius of 10, which makes round
    // ends. A negative radius becomes 0.
    radius = std::clamp(radius, 0.0, std::min(w, h) / 2);
    if (radius <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // A new sub-path keeps the first arc from joining the current point with a line. Cairo links
    // each arc to the next with the straight edges.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

}  // namespace platform
