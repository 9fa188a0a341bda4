#pragma once
// The launch screen: what the phone shows from the moment a program starts until the program has a
// window of its own to show: the image that the main bundle's Info key "UILaunchImageFile" names,
// filling the screen, on white (white alone when the bundle names none).
#include <memory>

#include "platform/ui/Image.h"
#include "platform/ui/Snapshot.h"

namespace platform::LaunchScreen {

// The named image; none when the bundle names none or it cannot be loaded.
std::shared_ptr<Image> image();
// Draws the launch screen into `cr` at `scale` pixels per point, the screen's top left at the origin.
void draw(cairo_t* cr, double scale);
// A picture of it, as the window shows it.
std::shared_ptr<Snapshot> picture(double scale = 2.0);

}  // namespace platform::LaunchScreen
