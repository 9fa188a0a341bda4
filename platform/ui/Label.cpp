#include "platform/ui/Label.h"

namespace platform {

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

Size Label::sizeThatFits(Size size) const {
    return font_.sizeOfText(text_.value_or(""), size.width, static_cast<int>(lines_));
}

void Label::drawContent(cairo_t* cr) const {
    TextLayout::draw(cr, text_.value_or(""), font_, textColor_, bounds(), alignment_, static_cast<int>(lines_));
}

}  // namespace platform
