/*
 * Renders a view into a cairo ARGB32 image surface that the snapshot owns and destroys, using the
 * same draw() path as the window. It reads pixels back by scaling a point by the stored scale, and
 * writes PNGs by encoding into memory and handing the bytes to an atomic file write.
 */
#include "platform/ui/Snapshot.h"

#include <cmath>
#include <cstdint>
#include <string>

#include <cairo.h>

#include "platform/Files.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"

namespace platform {

std::shared_ptr<Snapshot> Snapshot::ofView(const std::shared_ptr<View>& view, double scale) {
    // A null view or a non-positive scale gives none.
    if (!view || scale <= 0) return nullptr;
    view->layoutIfNeeded();
    Size s = view->bounds().size;
    // Sizes round up to at least one pixel: 100.2 points at scale 2 gives 201 pixels, and an empty
    // view gives 1x1.
    int w = std::max(1, static_cast<int>(std::ceil(s.width * scale)));
    int h = std::max(1, static_cast<int>(std::ceil(s.height * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    draw(cr, *view, scale);
    cairo_destroy(cr);
    // Flushed so that pixels read through the surface's data pointer are complete.
    cairo_surface_flush(surface);
    return std::make_shared<Snapshot>(surface, scale);
}

void Snapshot::draw(cairo_t* cr, const View& view, double scale) {
    Size s = view.bounds().size;
    cairo_save(cr);
    // White is painted before the transforms, so transparent areas read as opaque white.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    // Drawn as if the view stood at the origin, untransformed.
    cairo_translate(cr, -view.center().x + s.width * view.anchorPoint().x,
                    -view.center().y + s.height * view.anchorPoint().y);
    Renderer::drawView(cr, view);
    cairo_restore(cr);
}

Snapshot::Snapshot(cairo_surface_t* surface, double scale) : surface_(surface), scale_(scale) {}

Snapshot::~Snapshot() { cairo_surface_destroy(surface_); }

int Snapshot::pixelWidth() const { return cairo_image_surface_get_width(surface_); }
int Snapshot::pixelHeight() const { return cairo_image_surface_get_height(surface_); }

std::optional<Color> Snapshot::colorAt(Point p) const {
    // Points map to pixels by flooring: (10.3, 4.9) at scale 2 gives pixel (20, 9).
    int x = static_cast<int>(std::floor(p.x * scale_)), y = static_cast<int>(std::floor(p.y * scale_));
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return std::nullopt;
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    // An ARGB32 pixel is a native-endian 32-bit word with alpha in the top byte, then red, green
    // and blue.
    uint32_t px = reinterpret_cast<const uint32_t*>(row)[x];
    double a = ((px >> 24) & 0xff) / 255.0;
    // Premultiplied in the surface; the ground is opaque, so alpha is 1 in practice.
    auto channel = [a](uint32_t v) { return a > 0 ? std::min(1.0, (v & 0xff) / 255.0 / a) : 0.0; };
    return Color(channel(px >> 16), channel(px >> 8), channel(px), a);
}

bool Snapshot::writePNG(const std::string& path) const {
    // Encoded whole first: one who looks at the folder (a person, a test) finds a picture whole or
    // not at all, never one still being written.
    std::string png;
    auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    // If encoding fails, false is returned and nothing is written at path.
    if (cairo_surface_write_to_png_stream(surface_, append, &png) != CAIRO_STATUS_SUCCESS) return false;
    return Files::writeAtomically(path, png);
}

}  // namespace platform
