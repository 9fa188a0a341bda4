#pragma once
// Pango layouts shared by text measurement and drawing, so that what is measured is what is drawn.
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

typedef struct _cairo cairo_t;

namespace platform {

enum class TextAlignment { Left, Center, Right };

namespace TextLayout {

Size measure(const std::string& text, const Font& font, double maxWidth, int maxLines);

// Draws `text` inside `rect`, vertically centred (as labels, buttons and fields draw).
void draw(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& rect,
          TextAlignment alignment, int maxLines);
// Draws `text` from the top of `rect` down, wrapped at its width; what falls below it is cut.
void drawFromTop(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& rect,
                 TextAlignment alignment);

}  // namespace TextLayout
}  // namespace platform
