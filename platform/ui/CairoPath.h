#pragma once
// Path shapes shared by everything that draws with cairo.
#include <cairo.h>

namespace platform {

// Adds a rectangle with corners rounded by `radius` (held to half the shorter side; a plain
// rectangle at 0) as a new sub-path.
void addRoundedRect(cairo_t* cr, double x, double y, double width, double height, double radius);

}  // namespace platform
