// The pictures' check for text that does not fit: a small screen of labels, a button and a field,
// some of which clip, and each clipped one named with what does not fit.
#include <gtest/gtest.h>

#include <map>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "tests/support/ClippedText.h"

namespace {

using platform::Font;
using platform::Label;
using platform::Rect;
using platform::View;

// Builds a label with the given font size and line count (one unless given), sets its text, adds
// it to parent and returns it so callers can change it further.
std::shared_ptr<Label> label(const std::shared_ptr<View>& parent, const Rect& frame, const std::string& text,
                             double size, long lines = 1) {
    auto l = std::make_shared<Label>(frame);
    l->setFont(Font::systemFontOfSize(size));
    l->setNumberOfLines(lines);
    l->setText(text);
    parent->addSubview(l);
    return l;
}

TEST(ClippedTextTest, NamesEachShownTextThatDoesNotFitItsFrame) {
    auto root = std::make_shared<View>(Rect{0, 0, 375, 667});
    // Fits its frame, so it must not appear among the findings.
    label(root, {10, 10, 200, 30}, "Fits well", 17);
    // The tail of a "j" beginning a line reaches past the frame's left edge, and is drawn.
    auto tail = label(root, {10, 480, 200, 30}, "just so", 20);
    // Its ink starts left of zero, yet it is missing from the expected map, and the size check
    // below requires that it not be reported.
    ASSERT_LT(tail->textPlacement().ink.minX(), 0);
    // Font size 20 in a frame 12 high: the expected problem is the bottom edge, not a shortened
    // line.
    label(root, {10, 50, 200, 12}, "jumping high", 20);
    // A single line in a frame 40 wide cannot hold the text, so it is expected as cut short.
    label(root, {10, 70, 40, 30}, "A line too long for it", 17);
    label(root, {10, 110, 100, 40}, "Two lines hold less than all of these words", 15, 2);
    // With a line count of 0 the text is expected to run below the frame, reported as the bottom
    // edge rather than cut short.
    label(root, {10, 160, 100, 20}, "Wrapped lines that run on below the frame", 15, 0);
    auto shrinking = label(root, {10, 190, 60, 25}, "Humidify", 17);
    // Shrinking is allowed down to half size, so "Humidify" is expected to fit the 60-wide frame
    // and is missing from the map.
    shrinking->setAdjustsFontSizeToFitWidth(true);
    shrinking->setMinimumScaleFactor(0.5);
    // Too long but hidden, so it must not be reported.
    label(root, {10, 220, 40, 30}, "Hidden and too long", 17)->setHidden(true);
    auto hiddenParent = std::make_shared<View>(Rect{0, 260, 375, 40});
    hiddenParent->setHidden(true);
    root->addSubview(hiddenParent);
    // The label is not hidden itself, but its parent is, so it must not be reported either.
    label(hiddenParent, {10, 0, 40, 30}, "Inside a hidden view", 17);
    auto clipping = std::make_shared<View>(Rect{0, 300, 375, 40});
    clipping->setClipsToBounds(true);
    root->addSubview(clipping);
    // At y 100 inside a 40-tall view that clips to its bounds, the label is out of sight and not
    // expected.
    label(clipping, {10, 100, 40, 30}, "Scrolled out of sight", 17);
    // At y 700 it lies below the 667-tall root and is not expected.
    label(root, {10, 700, 40, 30}, "Below the screen", 17);
    auto button = std::make_shared<platform::Button>(Rect{10, 350, 60, 30});
    button->setTitle("A title wider than its button", platform::ControlStateNormal);
    root->addSubview(button);
    auto field = std::make_shared<platform::TextField>(Rect{10, 400, 80, 30});
    field->setPlaceholder("A placeholder wider than its field");
    root->addSubview(field);
    // A short text in a 200-wide field fits, so this field is not expected.
    auto fitting = std::make_shared<platform::TextField>(Rect{10, 440, 200, 30});
    fitting->setText("Short");
    root->addSubview(fitting);

    // Keyed by text, so a second finding for the same text would overwrite the first; every text
    // here is distinct.
    std::map<std::string, std::string> found;
    for (const auto& c : testsupport::findClippedText(root)) {
        found[c.text] = c.problem;
        EXPECT_FALSE(c.where.empty());
        EXPECT_FALSE(testsupport::describe(c).empty());
    }
    const std::map<std::string, std::string> expected = {
        {"jumping high", "bottom edge"},
        {"A line too long for it", "cut short"},
        {"Two lines hold less than all of these words", "cut short"},
        {"Wrapped lines that run on below the frame", "bottom edge"},
        {"A title wider than its button", "cut short"},
        {"A placeholder wider than its field", "cut short"},
    };
    // Equal sizes rule out extra findings, and the loop then matches each expected problem as a
    // substring of the reported one.
    EXPECT_EQ(found.size(), expected.size());
    for (const auto& [text, problem] : expected) {
        ASSERT_TRUE(found.count(text)) << text;
        EXPECT_NE(found[text].find(problem), std::string::npos) << text << ": " << found[text];
    }
}

TEST(ClippedTextTest, SaysWhereTheTextIsAndHowFarItRunsOver) {
    auto root = std::make_shared<View>(Rect{0, 0, 375, 667});
    auto bar = std::make_shared<View>(Rect{0, 600, 375, 49});
    root->addSubview(bar);
    // The button's frame is relative to the bar, which sits at y 600 in the root.
    auto button = std::make_shared<platform::Button>(Rect{100, 0, 75, 49});
    bar->addSubview(button);
    label(button, {0, 30, 75, 10}, "Speed", 20);
    // The label's frame in the root is 100 plus 0 across and 600 plus 0 plus 30 down, so 100,630
    // at 75 by 10, and a size-20 font overruns both its top and its bottom edge.
    auto clipped = testsupport::findClippedText(root);
    ASSERT_EQ(clipped.size(), 1u);
    // The path names the classes from the label outward, one per enclosing view, up to the root.
    EXPECT_EQ(clipped[0].where, "Label in Button in View in View");
    EXPECT_EQ(clipped[0].frame, (Rect{100, 630, 75, 10}));
    EXPECT_NE(clipped[0].problem.find("points past its top edge"), std::string::npos) << clipped[0].problem;
    EXPECT_NE(clipped[0].problem.find("points past its bottom edge"), std::string::npos) << clipped[0].problem;
    EXPECT_NE(
        testsupport::describe(clipped[0]).find("\"Speed\" (Label in Button in View in View, at 100.0,630.0 75.0x10.0)"),
        std::string::npos)
        << testsupport::describe(clipped[0]);
}

}  // namespace
