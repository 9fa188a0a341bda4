// A one-line label that shrinks its font to fit a text too wide for it, down to its minimum scale.
#include <gtest/gtest.h>

#include "platform/ui/Label.h"

namespace {

using platform::Font;
using platform::Label;
using platform::Rect;

TEST(LabelFitTest, ATextTooWideShrinksToItsWidthButNotBelowTheMinimumScale) {
    const Font font = Font::systemFontOfSize(14);
    const std::string wide = "Humidify";
    double natural = font.sizeOfText(wide).width;
    ASSERT_GT(natural, 40);
    struct Case {
        const char* name;
        bool adjusts;
        long lines;
        double minimumScale;
        std::string text;
        double expectedSize;  // 0: the size that makes the text just fit
    };
    const Case cases[] = {
        {"not asked", false, 1, 0.5, wide, 14},
        {"fits already", true, 1, 0.5, "UV", 14},
        {"shrinks to fit", true, 1, 0.5, wide, 0},
        {"held at the minimum", true, 1, 0.99, wide, 14 * 0.99},
        {"several lines wrap instead", true, 0, 0.5, wide, 14},
    };
    for (const auto& c : cases) {
        Label label(Rect{0, 0, 40, 25});
        label.setFont(font);
        label.setNumberOfLines(c.lines);
        label.setAdjustsFontSizeToFitWidth(c.adjusts);
        label.setMinimumScaleFactor(c.minimumScale);
        label.setText(c.text);
        Font fitted = label.fittedFont();
        EXPECT_EQ(fitted.isBold(), font.isBold()) << c.name;
        EXPECT_STREQ(fitted.family(), font.family()) << c.name;
        if (c.expectedSize > 0) {
            EXPECT_DOUBLE_EQ(fitted.pointSize(), c.expectedSize) << c.name;
        } else {
            EXPECT_LT(fitted.pointSize(), 14) << c.name;
            EXPECT_LE(fitted.sizeOfText(c.text).width, 40) << c.name;
            EXPECT_GT(fitted.sizeOfText(c.text).width, 30) << c.name;
        }
    }
}

TEST(LabelFitTest, ANameThatIsNotUTF8IsMeasuredAndDrawnWithReplacementCharacters) {
    const Font font = Font::systemFontOfSize(14);
    EXPECT_EQ(font.sizeOfText("Caf\xE9-\xFF\xFENet"), font.sizeOfText("Caf\uFFFD-\uFFFD\uFFFDNet"));
    EXPECT_GT(font.sizeOfText("Caf\xE9-\xFF\xFENet").width, font.sizeOfText("Caf").width);
}

}  // namespace
