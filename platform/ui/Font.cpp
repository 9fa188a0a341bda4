#include "platform/ui/Font.h"

#include <string_view>

#include "platform/ui/TextLayout.h"

namespace platform {

namespace {

struct NamedFont {
    const char* name;
    const char* family;
    bool bold;
};

// The phone's fonts the screens name. The digital clock face has no Debian package: a monospaced
// face keeps a counting time from shifting sideways as its digits change.
constexpr NamedFont kNamedFonts[] = {
    {"DBLCDTempBlack", "Noto Sans Mono CJK SC", true},
    {"Helvetica", "Noto Sans CJK SC", false},
    {"Helvetica-Bold", "Noto Sans CJK SC", true},
    {"Courier", "Noto Sans Mono CJK SC", false},
};

}  // namespace

bool Font::operator==(const Font& other) const {
    return size_ == other.size_ && bold_ == other.bold_ && std::string_view(family_) == other.family_;
}

std::optional<Font> Font::fontWithName(const std::string& name, double size) {
    for (const auto& font : kNamedFonts) {
        if (name == font.name) return Font(size, font.bold, font.family);
    }
    return std::nullopt;
}

Size Font::sizeOfText(const std::string& text, double maxWidth, int maxLines) const {
    return TextLayout::measure(text, *this, maxWidth, maxLines);
}

double Font::lineHeight() const { return TextLayout::measure("Ag", *this, 0, 1).height; }

}  // namespace platform
