/*
 * Reads one edge or extent of a view's frame, or rebuilds the frame with one value replaced and
 * sets it back.
 */
#include "app/Classes/Other/UIView+SDExtension.h"

namespace SDExtension {

// x and y are the frame's minimum corner, in the superview's coordinates.
double sd_x(const platform::View& view) { return view.frame().minX(); }
double sd_y(const platform::View& view) { return view.frame().minY(); }
double sd_width(const platform::View& view) { return view.frame().width(); }
double sd_height(const platform::View& view) { return view.frame().height(); }

// Setting x moves the view and keeps its width, so its right edge moves by the same amount.
void setSd_x(platform::View& view, double x) {
    auto f = view.frame();
    view.setFrame({x, f.minY(), f.width(), f.height()});
}

void setSd_y(platform::View& view, double y) {
    auto f = view.frame();
    view.setFrame({f.minX(), y, f.width(), f.height()});
}

// Width and height change from the fixed top-left corner.
void setSd_width(platform::View& view, double width) {
    auto f = view.frame();
    view.setFrame({f.minX(), f.minY(), width, f.height()});
}

void setSd_height(platform::View& view, double height) {
    auto f = view.frame();
    view.setFrame({f.minX(), f.minY(), f.width(), height});
}

}  // namespace SDExtension
