#pragma once
// Draws a view tree with cairo: frames, transforms, alpha, backgrounds, corner radii, clipping,
// each view's own content, and borders above the subviews.
typedef struct _cairo cairo_t;

namespace platform {

class View;

namespace Renderer {

// Draws `view` and its subviews into `cr`, whose user space is the coordinate space of the view's
// superview (or the window's, for a window).
void drawView(cairo_t* cr, const View& view);

}  // namespace Renderer
}  // namespace platform
