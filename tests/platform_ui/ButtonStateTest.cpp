/*
 * Checks loading images by name and how a Button picks its image, title and title colour for a
 * given mix of selected, enabled and highlighted. SetUp writes four square PNGs, each in a
 * different colour and named with an @2x suffix, into a temporary folder and makes that folder the
 * main bundle, so Image::imageNamed finds them by plain name. Each case builds a fresh button,
 * sets its images per state, and checks both currentImage() and, after layout, the image really
 * held by its image view, so the chosen image and the one displayed must agree.
 */
#include <gtest/gtest.h>

#include "platform/Bundle.h"
#include "platform/ui/Button.h"
#include "tests/platform_ui/UiTestImages.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Button;
using platform::Color;
using platform::ControlStateDisabled;
using platform::ControlStateHighlighted;
using platform::ControlStateNormal;
using platform::ControlStateSelected;
using platform::Image;

class ButtonStateTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        for (auto& [name, color] : std::vector<std::pair<std::string, Color>>{{"normal", Color::redColor()},
                                                                              {"selected", Color::greenColor()},
                                                                              {"disabled", Color::blueColor()},
                                                                              {"both", Color::blackColor()}}) {
            // The test below expects each of these files to load at scale 2.0 with a size of 10 by
            // 10.
            ASSERT_TRUE(uitest::writeSquarePNG(bundle.path(), name + "@2x.png", color, 10, 2));
        }
        platform::Bundle::setMainBundlePath(bundle.path());
    }
    // A member, so the folder lasts as long as the fixture and every test can find its images in
    // it.
    testsupport::TempDir bundle{"ui-bundle"};
};

TEST_F(ButtonStateTest, ImagesAreLoadedByNameAtTheirScale) {
    auto image = Image::imageNamed("normal");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2.0);
    EXPECT_EQ(image->size(), (platform::Size{10, 10}));
    // A name with its extension finds the same @2x file as the bare name.
    auto byFile = Image::imageNamed("normal.png");
    ASSERT_TRUE(byFile);
    EXPECT_EQ(byFile->size(), image->size());
    // An unknown name gives nullptr, not an empty image.
    EXPECT_EQ(Image::imageNamed("missing"), nullptr);
}

TEST_F(ButtonStateTest, TheImageShownFollowsSelectedAndEnabled) {
    auto normal = Image::imageNamed("normal"), selected = Image::imageNamed("selected");
    auto disabled = Image::imageNamed("disabled"), both = Image::imageNamed("both");
    // withCombined says whether the case also sets an image for selected and disabled together.
    struct Case {
        bool selected, enabled, highlighted, withCombined;
        std::shared_ptr<Image> expected;
    };
    // A state without its own image shows the normal one: selected and disabled together fall
    // back to normal unless that combination has an image of its own.
    std::vector<Case> cases{
        {false, true, false, false, normal},    {true, true, false, false, selected},
        {false, false, false, false, disabled}, {true, false, false, false, normal},
        {true, false, false, true, both},       {true, true, true, false, selected},
        {false, true, true, false, normal},
    };
    // Traced: selected, disabled, no combined image gives normal. With the combined image it gives
    // both. Highlighted has no image of its own, so selected plus highlighted stays selected, and
    // highlighted alone stays normal.
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << " enabled " << c.enabled << " highlighted "
                                        << c.highlighted << " combined " << c.withCombined);
        // A new button per case, so no state or image carries over from an earlier case.
        auto button = std::make_shared<Button>(platform::Rect{0, 0, 60, 40});
        button->setImage(normal, ControlStateNormal);
        button->setImage(selected, ControlStateSelected);
        button->setImage(disabled, ControlStateDisabled);
        // The state flags are combined with a bitwise OR, giving a key of its own next to the
        // single states.
        if (c.withCombined) button->setImage(both, ControlStateSelected | ControlStateDisabled);
        button->setSelected(c.selected);
        button->setEnabled(c.enabled);
        button->setHighlighted(c.highlighted);
        EXPECT_EQ(button->currentImage(), c.expected);
        // Layout has to run before the image view is compared, because currentImage() alone does
        // not prove what is displayed.
        button->layoutIfNeeded();
        EXPECT_EQ(button->imageView()->image(), c.expected);
    }
}

TEST_F(ButtonStateTest, TitlesAndColoursFollowTheStateToo) {
    auto button = std::make_shared<Button>(platform::Rect{0, 0, 100, 40});
    button->setTitle("开", ControlStateNormal);
    button->setTitle("关", ControlStateSelected);
    // The colour components are given out of 255 and divided down to fractions.
    button->setTitleColor(Color(78 / 255.0, 75 / 255.0, 74 / 255.0), ControlStateNormal);
    button->setTitleColor(Color(54 / 255.0, 119 / 255.0, 46 / 255.0), ControlStateSelected);
    EXPECT_EQ(button->currentTitle(), "开");
    button->setSelected(true);
    // Layout runs first so the title label shows the selected title and colour before they are
    // read.
    button->layoutIfNeeded();
    EXPECT_EQ(button->titleLabel()->text(), "关");
    EXPECT_EQ(button->titleLabel()->textColor(), Color(54 / 255.0, 119 / 255.0, 46 / 255.0));
    // Removing the selected title falls back to the normal one.
    button->setTitle(std::nullopt, ControlStateSelected);
    EXPECT_EQ(button->currentTitle(), "开");
}

}  // namespace
