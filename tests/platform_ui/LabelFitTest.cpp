// A one-line label that shrinks its font to fit a text too wide for it, down to its minimum scale.
#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"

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

// A frame a little shorter than the font's line box, as a tab's title under its icon: the line is
// moved so that its letters, tails included, stay inside; a frame too short for the letters
// themselves still cuts them.
TEST(LabelFitTest, AFrameShorterThanTheLineBoxKeepsTheLettersInside) {
    struct Case {
        const char* name;
        std::string text;
        double height;
        bool fits;
    };
    const Case cases[] = {
        {"descenders", "Fan speed", 14.7, true},
        {"capitals and descenders", "Jumpy Quay", 14.7, true},
        {"Chinese", "风速", 14.7, true},
        {"a line box that fits", "Fan speed", 30, true},
        {"too short for the letters", "Fan speed", 8, false},
    };
    for (const auto& c : cases) {
        Label label(Rect{0, 0, 100, c.height});
        label.setFont(Font::systemFontOfSize(13));
        label.setTextAlignment(platform::TextAlignment::Center);
        label.setText(c.text);
        auto placed = label.textPlacement();
        EXPECT_FALSE(placed.shortened) << c.name;
        ASSERT_GT(placed.ink.height(), 5) << c.name;
        bool inside = placed.ink.minY() >= -0.01 && placed.ink.maxY() <= c.height + 0.01;
        EXPECT_EQ(inside, c.fits) << c.name << ": ink " << placed.ink.minY() << ".." << placed.ink.maxY();
    }
}

// A letter whose tail reaches past the start of its line (a "j" beginning a line, as a wrapped
// hint's second line may) is drawn whole, beside the frame, not cut at its edge.
TEST(LabelFitTest, ALetterReachingPastTheStartOfItsLineIsDrawnWhole) {
    auto root = std::make_shared<platform::View>(Rect{0, 0, 200, 100});
    root->setBackgroundColor(platform::Color::whiteColor());
    auto label = std::make_shared<Label>(Rect{40, 10, 120, 80});
    label->setFont(Font::systemFontOfSize(40));
    label->setText("j");
    root->addSubview(label);
    auto ink = label->textPlacement().ink;
    ASSERT_LT(ink.minX(), -0.5) << "the tail reaches past the frame";
    auto shot = platform::Snapshot::ofView(root, 4);
    bool inkBeside = false;
    for (double y = 10; y < 90 && !inkBeside; y += 0.25) {
        for (double x = 40 + ink.minX() + 0.1; x < 40 && !inkBeside; x += 0.25) {
            inkBeside = shot->colorAt({x, y})->red() < 0.6;
        }
    }
    EXPECT_TRUE(inkBeside);
}

}  // namespace
