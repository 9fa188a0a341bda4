#pragma once
// A picture of a view tree at a scale (2 pixels per point by default), for PNG files and for
// reading the colour at a point.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform {

class View;

class Snapshot {
public:
    // Lays the tree out, then draws it on an opaque white ground the size of the view.
    static std::shared_ptr<Snapshot> ofView(const std::shared_ptr<View>& view, double scale = 2.0);
    // Draws the laid-out tree into `cr` as ofView() does, with the view's top left at the origin of
    // `cr`: the pictures and the window on screen are drawn by this one path.
    static void draw(cairo_t* cr, const View& view, double scale);
    Snapshot(cairo_surface_t* surface, double scale);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    int pixelWidth() const;
    int pixelHeight() const;
    double scale() const { return scale_; }
    // The colour of the pixel under the point `p` (in points of the view); none outside.
    std::optional<Color> colorAt(Point p) const;
    // The picture appears at `path` whole (written beside it, then renamed into place).
    bool writePNG(const std::string& path) const;

private:
    cairo_surface_t* surface_;
    double scale_;
};

}  // namespace platform
