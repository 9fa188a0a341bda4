#include "platform/ui/TextLayout.h"

#include <cmath>

#include <pango/pangocairo.h>

#include "platform/TextEncoding.h"

namespace platform {
namespace {

PangoFontDescription* describe(const Font& font) {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, font.family());
    pango_font_description_set_weight(desc, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // Points of the screen are cairo user units; pango sizes are in device-independent units.
    pango_font_description_set_absolute_size(desc, font.pointSize() * PANGO_SCALE);
    return desc;
}

void configure(PangoLayout* layout, const std::string& text, const Font& font, double maxWidth, int maxLines,
               TextAlignment alignment) {
    PangoFontDescription* desc = describe(font);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    // A name from outside (a Wi-Fi name in another encoding) is drawn with U+FFFD where its bytes
    // are not UTF-8; pango would refuse it.
    if (isUTF8(text)) {
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    } else {
        std::string shown = validUTF8(text);
        pango_layout_set_text(layout, shown.c_str(), static_cast<int>(shown.size()));
    }
    if (maxWidth > 0) {
        pango_layout_set_width(layout, static_cast<int>(maxWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    if (maxLines > 0) {
        // A negative height is a line count for pango.
        pango_layout_set_height(layout, -maxLines);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    pango_layout_set_alignment(layout, alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                       : alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                           : PANGO_ALIGN_LEFT);
}

// Measured and drawn text must agree on glyph advances at every scale: hinted metrics round each
// advance to whole device pixels, which differ between the measuring context (one pixel per point)
// and a picture at two pixels per point, so a title measured to fit was drawn wider and cut short.
void useUnhintedMetrics(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

// Measurement needs no surface: one context on the default font map, made on first use.
PangoContext* measuringContext() {
    static PangoContext* context = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        useUnhintedMetrics(c);
        return c;
    }();
    return context;
}

}  // namespace

namespace TextLayout {

Size measure(const std::string& text, const Font& font, double maxWidth, int maxLines) {
    if (text.empty()) return {};
    PangoLayout* layout = pango_layout_new(measuringContext());
    configure(layout, text, font, maxWidth, maxLines, TextAlignment::Left);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    return {static_cast<double>(w), static_cast<double>(h)};
}

namespace {

Rect inkOf(PangoLayout* layout) {
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    return {static_cast<double>(ink.x) / PANGO_SCALE, static_cast<double>(ink.y) / PANGO_SCALE,
            static_cast<double>(ink.width) / PANGO_SCALE, static_cast<double>(ink.height) / PANGO_SCALE};
}

// How far below the top of `rect` the layout's top goes when it is centred: its line box centred
// on a whole point. A box taller than the rect moves, where its ink is not, so that the ink stays
// inside: a label a little shorter than its font's line box (a tab's title under its icon) keeps
// the tails of its letters.
double centredTop(PangoLayout* layout, const Rect& rect) {
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    double top = std::floor((rect.height() - h) / 2);
    if (h <= rect.height()) return top;
    Rect ink = inkOf(layout);
    if (ink.height() > rect.height()) return top;
    if (top + ink.maxY() > rect.height()) return rect.height() - ink.maxY();
    if (top + ink.minY() < 0) return -ink.minY();
    return top;
}

// The lines are laid within the width of `rect`, but a letter may reach a little past a line's
// start or end (a "j" beginning a line): that much is drawn beside the rect, not cut.
Rect shownArea(const Rect& rect, const Font& font) {
    double side = font.pointSize() * 0.25;
    return {rect.minX() - side, rect.minY(), rect.width() + 2 * side, rect.height()};
}

void show(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& rect,
          TextAlignment alignment, int maxLines, bool centred) {
    if (text.empty() || rect.isEmpty()) return;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    useUnhintedMetrics(pango_layout_get_context(layout));
    configure(layout, text, font, rect.width(), maxLines, alignment);
    cairo_save(cr);
    Rect area = shownArea(rect, font);
    cairo_rectangle(cr, area.minX(), area.minY(), area.width(), area.height());
    cairo_clip(cr);
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha());
    cairo_move_to(cr, rect.minX(), rect.minY() + (centred ? centredTop(layout, rect) : 0));
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

}  // namespace

void draw(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& rect,
          TextAlignment alignment, int maxLines) {
    show(cr, text, font, color, rect, alignment, maxLines, true);
}

Placement place(const std::string& text, const Font& font, const Rect& rect, TextAlignment alignment, int maxLines) {
    if (text.empty()) return {shownArea(rect, font), {}, false};
    PangoLayout* layout = pango_layout_new(measuringContext());
    configure(layout, text, font, rect.width(), maxLines, alignment);
    Rect ink = inkOf(layout);
    double top = centredTop(layout, rect);
    // Nothing at all is drawn in an empty rect.
    Placement placed{shownArea(rect, font),
                     {rect.minX() + ink.minX(), rect.minY() + top + ink.minY(), ink.width(), ink.height()},
                     rect.isEmpty() || pango_layout_is_ellipsized(layout) != 0};
    g_object_unref(layout);
    return placed;
}

void drawFromTop(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& rect,
                 TextAlignment alignment) {
    show(cr, text, font, color, rect, alignment, 0, false);
}

}  // namespace TextLayout
}  // namespace platform
