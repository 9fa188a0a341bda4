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

// Draws `text` inside `rect`, vertically centred (as labels, buttons and fields draw). A font's line
// box is taller than its letters: where the box is taller than `rect` but the letters are not, the
// line is moved to keep them inside, rather than cut them at an edge.
void draw(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& rect,
          TextAlignment alignment, int maxLines);
// What draw() does with `text` in `rect`: the area it draws in (`rect`, with room at its sides for
// letters that reach past the start or end of a line, as a "j" beginning a line), where the ink
// falls (before the clip to that area; empty for no text) and whether the layout left some of the
// text out (an ellipsis, or lines past `maxLines`).
struct Placement {
    Rect shown;
    Rect ink;
    bool shortened = false;
};
Placement place(const std::string& text, const Font& font, const Rect& rect, TextAlignment alignment, int maxLines);

// Draws `text` from the top of `rect` down, wrapped at its width; what falls below it is cut.
void drawFromTop(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& rect,
                 TextAlignment alignment);

}  // namespace TextLayout
}  // namespace platform
