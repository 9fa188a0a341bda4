/*
 * Paints a view and then, recursively, its subviews into a cairo context. It first moves into the
 * view's own space through its centre, transform and anchor point. It then fills the background in
 * the rounded shape, clips if asked, draws the content and subviews in bounds coordinates, and
 * strokes the border last so it sits above them. A view with alpha below 1 is drawn into a group
 * that is composited once, so its overlapping subviews do not show through each other.
 */
#include "platform/ui/Renderer.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "platform/ui/CairoPath.h"
#include "platform/ui/View.h"

namespace platform::Renderer {
namespace {

// Every background, clip and border path is a rounded rectangle with its top left at the current
// origin.
void shapePath(cairo_t* cr, double w, double h, double radius) { addRoundedRect(cr, 0, 0, w, h, radius); }

}  // namespace

void drawView(cairo_t* cr, const View& view) {
    // A hidden or nearly transparent view is skipped together with all of its subviews.
    if (view.isHidden() || view.alpha() <= 0.01) return;
    const Rect& b = view.bounds();
    if (b.width() < 0 || b.height() < 0) return;
    cairo_save(cr);
    // Into the view's own space: the anchor at the centre, rotate, scale, then the bounds' top left
    // at the origin.
    cairo_translate(cr, view.center().x, view.center().y);
    auto t = view.presentationTransform();
    if (!t.isIdentity()) {
        // A zero scale would give cairo a non-invertible matrix, which puts the context into an
        // error state, so the collapsed view is left out instead.
        if (t.sx == 0 || t.sy == 0) {
            cairo_restore(cr);
            return;
        }
        if (t.angle != 0) cairo_rotate(cr, t.angle);
        cairo_scale(cr, t.sx, t.sy);
    }
    // Example: 100×40 bounds with anchor (0.5, 0.5) translate by (-50, -20), so the anchor sits on
    // the view's centre and the bounds' top left is at the origin.
    cairo_translate(cr, -b.width() * view.anchorPoint().x, -b.height() * view.anchorPoint().y);
    bool group = view.alpha() < 1;
    if (group) cairo_push_group(cr);

    const Color& bg = view.backgroundColor();
    if (!bg.isClear()) {
        shapePath(cr, b.width(), b.height(), view.cornerRadius());
        cairo_set_source_rgba(cr, bg.red(), bg.green(), bg.blue(), bg.alpha());
        cairo_fill(cr);
    }
    // This inner save scopes the clip and the bounds-origin shift, so the border below is stroked
    // unclipped in the view's own space.
    cairo_save(cr);
    if (view.clipsToBounds()) {
        shapePath(cr, b.width(), b.height(), view.cornerRadius());
        cairo_clip(cr);
    }
    // The bounds origin shifts what is drawn; bounds.minY = 30 moves content and subviews up by
    // 30, as a scrolled view needs.
    cairo_translate(cr, -b.minX(), -b.minY());
    view.drawContent(cr);
    for (const auto& sub : view.subviews()) drawView(cr, *sub);
    cairo_restore(cr);

    if (view.borderWidth() > 0) {
        double w = view.borderWidth();
        const Color& c = view.borderColor();
        // The border lies inside the bounds, as a layer's border does.
        cairo_save(cr);
        cairo_translate(cr, w / 2, w / 2);
        // The path is recorded before restore, so it keeps the half-width inset while the stroke
        // is made in the outer space; a width of 2 puts the path 1 inside the edge, and the stroke
        // covers 0 to 2.
        shapePath(cr, b.width() - w, b.height() - w, std::max(0.0, view.cornerRadius() - w / 2));
        cairo_restore(cr);
        cairo_set_line_width(cr, w);
        cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha());
        cairo_stroke(cr);
    }
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, view.alpha());
    }
    cairo_restore(cr);
}

}  // namespace platform::Renderer
