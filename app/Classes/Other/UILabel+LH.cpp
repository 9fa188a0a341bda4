/*
 * Measures a label's text within a limit.
 */
#include "app/Classes/Other/UILabel+LH.h"

#include <algorithm>

#include "platform/ui/TextLayout.h"

namespace LH {

platform::Size boundingRectWithSize(const platform::Label& label, platform::Size size) {
    // A label with no text measures as empty, and the given width is the wrapping width.
    auto measured = platform::TextLayout::measure(label.text().value_or(""), label.font(), size.width, 0);
    // The result is clamped to the given size on both axes.
    return {std::min(measured.width, size.width), std::min(measured.height, size.height)};
}

}  // namespace LH
