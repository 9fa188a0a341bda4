#pragma once
// One component of a view's frame, read or replaced with the other three kept.
#include "platform/ui/View.h"

namespace SDExtension {

double sd_x(const platform::View& view);
double sd_y(const platform::View& view);
double sd_width(const platform::View& view);
double sd_height(const platform::View& view);
void setSd_x(platform::View& view, double x);
void setSd_y(platform::View& view, double y);
void setSd_width(platform::View& view, double width);
void setSd_height(platform::View& view, double height);

}  // namespace SDExtension
