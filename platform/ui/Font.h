#pragma once
// Fonts (UIFont): the system font at a size, regular or bold. Every text is set in the CJK face
// Debian ships, so Chinese and Latin texts share one font.
#include <string>

#include "platform/ui/Geometry.h"

namespace platform {

class Font {
public:
    Font() = default;
    static Font systemFontOfSize(double size) { return Font(size, false); }
    static Font boldSystemFontOfSize(double size) { return Font(size, true); }

    double pointSize() const { return size_; }
    bool isBold() const { return bold_; }
    static const char* familyName() { return "Noto Sans CJK SC"; }

    // The size `text` takes in this font, wrapped at `maxWidth` (0: no wrapping) and cut after
    // `maxLines` lines (0: no limit).
    Size sizeOfText(const std::string& text, double maxWidth = 0, int maxLines = 0) const;
    double lineHeight() const;
    bool operator==(const Font&) const = default;

private:
    Font(double size, bool bold) : size_(size), bold_(bold) {}
    double size_ = 17;
    bool bold_ = false;
};

}  // namespace platform
