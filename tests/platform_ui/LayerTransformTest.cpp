// Rotation about an anchor point, as a dial's needle turns: where the view is drawn, hit and
// converted, and the key-frame animations a view records, of which a kept one shows its end.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/ViewController.h"
#include "tests/support/ScreenHarness.h"

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::ScaleTransform;
using platform::View;

constexpr double kQuarter = M_PI / 2;

class LayerTransformTest : public testsupport::ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        auto vc = std::make_shared<platform::ViewController>();
        show(vc);
        root = vc->view();
        root->setBackgroundColor(Color::blackColor());
        // A needle 4 x 110 turning about a point below its foot, at (150, 300) on the screen.
        needle = std::make_shared<View>(Rect{0, 0, 4, 110});
        needle->setBackgroundColor(Color::whiteColor());
        needle->setAnchorPoint({0.5, 1.1});
        needle->setCenter({150, 300});
        root->addSubview(needle);
    }
    bool whiteAt(const std::shared_ptr<platform::Snapshot>& shot, Point p) {
        auto c = shot->colorAt(p);
        return c && c->red() > 0.9 && c->green() > 0.9 && c->blue() > 0.9;
    }
    std::shared_ptr<View> root, needle;
};

TEST_F(LayerTransformTest, TheAnchorHoldsTheCentreAndTheNeedleTurnsAboutIt) {
    // Upright: the needle stands above the anchor, its foot 11 points above it.
    EXPECT_EQ(needle->frame(), (Rect{148, 179, 4, 110}));
    needle->setTransform(ScaleTransform::rotation(kQuarter));
    // A quarter turn clockwise: it points to the right.
    auto f = needle->frame();
    EXPECT_NEAR(f.minX(), 161, 1e-9);
    EXPECT_NEAR(f.maxX(), 271, 1e-9);
    EXPECT_NEAR(f.minY(), 298, 1e-9);
    EXPECT_NEAR(f.maxY(), 302, 1e-9);
    EXPECT_EQ(window()->hitTest({260, 300}), needle);
    EXPECT_EQ(window()->hitTest({150, 240}), root);
    Point tip = needle->convertPointToView({2, 0}, nullptr);
    EXPECT_NEAR(tip.x, 271, 1e-9);
    EXPECT_NEAR(tip.y, 300, 1e-9);
    Point back = needle->convertPointFromView({271, 300}, nullptr);
    EXPECT_NEAR(back.x, 2, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);

    auto shot = snapshot();
    EXPECT_TRUE(whiteAt(shot, {260, 300}));
    EXPECT_FALSE(whiteAt(shot, {150, 240}));
}

TEST_F(LayerTransformTest, AScaleAndARotationCombine) {
    needle->setTransform(ScaleTransform::scale(0.5, 0.5).rotated(-kQuarter));
    // Half as long, pointing left.
    auto f = needle->frame();
    EXPECT_NEAR(f.minX(), 150 - 60.5, 1e-9);
    EXPECT_NEAR(f.maxX(), 150 - 5.5, 1e-9);
    EXPECT_EQ(window()->hitTest({100, 300}), needle);
}

TEST_F(LayerTransformTest, AKeptAnimationShowsItsLastFrameAndARemovedOneGoes) {
    platform::KeyframeAnimation turn;
    for (int i = 1; i <= 4; ++i) turn.values.push_back(ScaleTransform::rotation(kQuarter * i / 4));
    turn.duration = 5;
    turn.fillMode = platform::FillMode::Forwards;
    turn.removedOnCompletion = false;
    needle->addAnimation(turn, "cubeIn");
    auto recorded = needle->animationForKey("cubeIn");
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->values.size(), 4u);
    EXPECT_EQ(recorded->duration, 5);
    // The model is unchanged; what shows is the end.
    EXPECT_EQ(needle->transform(), ScaleTransform::identity());
    EXPECT_EQ(needle->presentationTransform(), ScaleTransform::rotation(kQuarter));
    EXPECT_TRUE(whiteAt(snapshot(), {260, 300}));
    advance(10);
    EXPECT_TRUE(needle->animationForKey("cubeIn")) << "kept after its end";

    // One that is removed on completion leaves the model showing, and is gone after its time.
    platform::KeyframeAnimation flick = turn;
    flick.values = {ScaleTransform::rotation(-kQuarter)};
    flick.removedOnCompletion = true;
    needle->addAnimation(flick, "flick");
    EXPECT_EQ(needle->presentationTransform(), ScaleTransform::rotation(kQuarter));
    advance(5);
    EXPECT_FALSE(needle->animationForKey("flick"));
    // A new animation under the same key replaces the old one.
    turn.values = {ScaleTransform::rotation(-kQuarter)};
    needle->addAnimation(turn, "cubeIn");
    EXPECT_EQ(needle->presentationTransform(), ScaleTransform::rotation(-kQuarter));
    needle->removeAllAnimations();
    EXPECT_EQ(needle->presentationTransform(), ScaleTransform::identity());
}

TEST(FontByName, TheClockFaceIsMonospacedAndUnknownNamesGiveNone) {
    auto clock = platform::Font::fontWithName("DBLCDTempBlack", 50);
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->pointSize(), 50);
    EXPECT_NE(*clock, platform::Font::boldSystemFontOfSize(50));
    // A monospaced face: narrow and wide letters take the same width.
    EXPECT_NEAR(clock->sizeOfText("iiii").width, clock->sizeOfText("MMMM").width, 0.01);
    auto system = platform::Font::systemFontOfSize(50);
    EXPECT_GT(system.sizeOfText("MMMM").width - system.sizeOfText("iiii").width, 20);
    EXPECT_FALSE(platform::Font::fontWithName("NoSuchFont-Regular", 12));
}

}  // namespace
