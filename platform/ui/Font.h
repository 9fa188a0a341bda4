#pragma once
// Fonts (UIFont): the system font at a size, regular or bold, and fonts by name. Every text is set in
// the CJK face Debian ships, so Chinese and Latin texts share one font; a named font the phone has
// and Debian lacks is set in the Debian face that looks most like it (fontWithName).
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"

namespace platform {

class Font {
public:
    Font() = default;
    static Font systemFontOfSize(double size) { return Font(size, false); }
    static Font boldSystemFontOfSize(double size) { return Font(size, true); }
    // The phone's font `name` at `size`; none for a name the table does not know, as the phone
    // gives none for a font it lacks.
    static std::optional<Font> fontWithName(const std::string& name, double size);

    double pointSize() const { return size_; }
    // The same face at another size.
    Font fontWithSize(double size) const { return Font(size, bold_, family_); }
    bool isBold() const { return bold_; }
    // The face the text is set in.
    const char* family() const { return family_; }
    static const char* familyName() { return kSystemFamily; }

    // The size `text` takes in this font, wrapped at `maxWidth` (0: no wrapping) and cut after
    // `maxLines` lines (0: no limit).
    Size sizeOfText(const std::string& text, double maxWidth = 0, int maxLines = 0) const;
    double lineHeight() const;
    bool operator==(const Font& other) const;

private:
    static constexpr const char* kSystemFamily = "Noto Sans CJK SC";
    Font(double size, bool bold, const char* family = kSystemFamily) : size_(size), bold_(bold), family_(family) {}
    double size_ = 17;
    bool bold_ = false;
    // Points into the font table, whose texts live as long as the process.
    const char* family_ = kSystemFamily;
};

}  // namespace platform
