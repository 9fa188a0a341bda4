#pragma once
// Labels (UILabel): one text in one font and colour, aligned, on a number of lines (0: as many as
// needed), vertically centred in the bounds. A one-line label may shrink its font, down to a
// minimum scale, to fit a text that is too wide before it cuts it short.
#include <optional>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/View.h"

namespace platform {

class Label : public View {
public:
    explicit Label(const Rect& frame = {});
    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text) { text_ = std::move(text); }
    const Font& font() const { return font_; }
    void setFont(const Font& f) { font_ = f; }
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    long numberOfLines() const { return lines_; }
    void setNumberOfLines(long n) { lines_ = n < 0 ? 0 : n; }
    bool adjustsFontSizeToFitWidth() const { return adjusts_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { adjusts_ = adjusts; }
    double minimumScaleFactor() const { return minimumScale_; }
    void setMinimumScaleFactor(double scale) { minimumScale_ = scale < 0 ? 0 : (scale > 1 ? 1 : scale); }
    // The font the text is drawn in: the label's own, or smaller where it shrinks to fit.
    Font fittedFont() const;

    // Where the text is drawn in the bounds, and whether it is cut short there.
    TextLayout::Placement textPlacement() const;

    // The size the text takes within `size` with this label's font and line count.
    Size sizeThatFits(Size size) const override;
    void drawContent(cairo_t* cr) const override;

private:
    std::optional<std::string> text_;
    Font font_ = Font::systemFontOfSize(17);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    long lines_ = 1;
    bool adjusts_ = false;
    double minimumScale_ = 0;
};

}  // namespace platform
