#pragma once
// Images for the tests: plain squares of one colour, written as PNG files into a bundle folder.
#include <string>

#include "platform/ui/Snapshot.h"
#include "platform/ui/View.h"

namespace uitest {

// Writes <dir>/<file> as a `points` x `points` square of `color` at `scale` pixels per point.
inline bool writeSquarePNG(const std::string& dir, const std::string& file, const platform::Color& color, double points,
                           double scale) {
    auto view = std::make_shared<platform::View>(platform::Rect{0, 0, points, points});
    view->setBackgroundColor(color);
    auto shot = platform::Snapshot::ofView(view, scale);
    return shot && shot->writePNG(dir + "/" + file);
}

}  // namespace uitest
