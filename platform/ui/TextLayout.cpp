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

void show(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& rect,
          TextAlignment alignment, int maxLines, bool centred) {
    if (text.empty() || rect.isEmpty()) return;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    useUnhintedMetrics(pango_layout_get_context(layout));
    configure(layout, text, font, rect.width(), maxLines, alignment);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    cairo_save(cr);
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(cr);
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha());
    cairo_move_to(cr, rect.minX(), rect.minY() + (centred ? std::floor((rect.height() - h) / 2) : 0));
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

}  // namespace

void draw(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& rect,
          TextAlignment alignment, int maxLines) {
    show(cr, text, font, color, rect, alignment, maxLines, true);
}

void drawFromTop(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& rect,
                 TextAlignment alignment) {
    show(cr, text, font, color, rect, alignment, 0, false);
}

}  // namespace TextLayout
}  // namespace platform
