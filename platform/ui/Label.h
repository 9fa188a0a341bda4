#pragma once
// Labels (UILabel): one text in one font and colour, aligned, on a number of lines (0: as many as
// needed), vertically centred in the bounds.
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

    // The size the text takes within `size` with this label's font and line count.
    Size sizeThatFits(Size size) const override;
    void drawContent(cairo_t* cr) const override;

private:
    std::optional<std::string> text_;
    Font font_ = Font::systemFontOfSize(17);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    long lines_ = 1;
};

}  // namespace platform
