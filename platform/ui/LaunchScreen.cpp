/*
 * Builds the launch screen from the main bundle's Info entry. image() looks up the name and loads
 * it, draw() paints white with that image over the screen's bounds, and picture() runs draw() into
 * a new pixel surface and wraps it as a snapshot.
 */
#include "platform/ui/LaunchScreen.h"

#include <cairo.h>

#include <cmath>

#include "platform/Bundle.h"
#include "platform/ui/Screen.h"

namespace platform::LaunchScreen {

std::shared_ptr<Image> image() {
    auto bundle = Bundle::main();
    auto name = bundle ? bundle->objectForInfoDictionaryKey("UILaunchImageFile") : std::nullopt;
    if (!name || !name->is_string()) return nullptr;
    return Image::imageNamed(name->get<std::string>());
}

void draw(cairo_t* cr, double scale) {
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (auto launch = image()) launch->drawInRect(cr, Screen::mainScreen().bounds());
    cairo_restore(cr);
}

std::shared_ptr<Snapshot> picture(double scale) {
    Size size = Screen::mainScreen().bounds().size;
    // Pixel sizes round up, so a width of 187.5 points at scale 2 gives 375 pixels and 187.7 gives
    // 376.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(size.width * scale)),
                                   static_cast<int>(std::ceil(size.height * scale)));
    cairo_t* cr = cairo_create(surface);
    draw(cr, scale);
    // The context is finished and the surface flushed before the snapshot takes the surface.
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return std::make_shared<Snapshot>(surface, scale);
}

}  // namespace platform::LaunchScreen
