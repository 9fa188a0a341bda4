#include "platform/ui/Label.h"

#include <algorithm>

namespace platform {

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

Size Label::sizeThatFits(Size size) const {
    return font_.sizeOfText(text_.value_or(""), size.width, static_cast<int>(lines_));
}

Font Label::fittedFont() const {
    if (!adjusts_ || lines_ != 1 || !text_ || bounds().width() <= 0) return font_;
    double width = font_.sizeOfText(*text_).width;
    if (width <= bounds().width()) return font_;
    // Never below one point, whatever the minimum.
    double smallest = std::max(1.0, font_.pointSize() * minimumScale_);
    double size = std::max(smallest, font_.pointSize() * bounds().width() / width);
    // Widths do not scale exactly with the size (hinting, whole pixels): step down until it fits.
    while (size > smallest && font_.fontWithSize(size).sizeOfText(*text_).width > bounds().width()) {
        size = std::max(smallest, size - 0.25);
    }
    return font_.fontWithSize(size);
}

TextLayout::Placement Label::textPlacement() const {
    return TextLayout::place(text_.value_or(""), fittedFont(), bounds(), alignment_, static_cast<int>(lines_));
}

void Label::drawContent(cairo_t* cr) const {
    TextLayout::draw(cr, text_.value_or(""), fittedFont(), textColor_, bounds(), alignment_, static_cast<int>(lines_));
}

}  // namespace platform
