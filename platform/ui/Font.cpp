#include "platform/ui/Font.h"

#include "platform/ui/TextLayout.h"

namespace platform {

Size Font::sizeOfText(const std::string& text, double maxWidth, int maxLines) const {
    return TextLayout::measure(text, *this, maxWidth, maxLines);
}

double Font::lineHeight() const { return TextLayout::measure("Ag", *this, 0, 1).height; }

}  // namespace platform
