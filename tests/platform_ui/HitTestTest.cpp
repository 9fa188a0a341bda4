/*
 * Tests the window's hitTest on a root view holding a panel at 100..200 on both axes, whose child
 * at (50, 50) in the panel covers 150..250 in window coordinates and so reaches past the panel.
 * The cases cover which view is in front, points outside a superview's bounds, views that let a
 * touch through (hidden, alpha 0, non-interactive, disabled), views that are non-interactive by
 * default, and a scaled view. Every point the tests use is in window coordinates.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "tests/support/ScreenHarness.h"

namespace {

using platform::Point;
using platform::Rect;
using platform::View;

class HitTestTest : public testsupport::ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        auto vc = std::make_shared<platform::ViewController>();
        show(vc);
        root = vc->view();
        panel = std::make_shared<View>(Rect{100, 100, 100, 100});
        root->addSubview(panel);
        // In window coordinates the child spans 150..250, but only the 150..200 square overlaps
        // the panel.
        child = std::make_shared<View>(Rect{50, 50, 100, 100});  // reaches out of the panel
        panel->addSubview(child);
    }
    std::shared_ptr<View> hit(Point p) { return window()->hitTest(p); }
    std::shared_ptr<View> root, panel, child;
};

TEST_F(HitTestTest, TheFrontMostViewUnderThePointIsHit) {
    // (175, 175) lies in both the panel and the child, and the child is in front. (120, 120) lies
    // only in the panel, and (10, 10) only in the root. (-1, 10) lies outside the window, so
    // nothing is hit.
    EXPECT_EQ(hit({175, 175}), child);
    EXPECT_EQ(hit({120, 120}), panel);
    EXPECT_EQ(hit({10, 10}), root);
    EXPECT_EQ(hit({-1, 10}), nullptr);
}

TEST_F(HitTestTest, APartOutsideTheSuperviewsBoundsIsNotReachedClippedOrNot) {
    // Drawn there (no clipping) but not touchable there, as on the phone.
    EXPECT_EQ(hit({225, 225}), root);
    panel->setClipsToBounds(true);
    EXPECT_EQ(hit({225, 225}), root);
    // A point in the overlap square still reaches the child while clipping is on.
    EXPECT_EQ(hit({160, 160}), child);
}

TEST_F(HitTestTest, HiddenTransparentAndNonInteractiveViewsLetTheTouchThrough) {
    struct Case {
        const char* name;
        std::function<void(View&)> change;
    };
    std::vector<Case> cases{
        {"hidden child", [](View& v) { v.setHidden(true); }},
        {"transparent child", [](View& v) { v.setAlpha(0.0); }},
        {"child without interaction", [](View& v) { v.setUserInteractionEnabled(false); }},
    };
    // After each change all three properties are restored, so every case starts from a visible,
    // opaque, interactive child.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(*child);
        EXPECT_EQ(hit({160, 160}), panel);
        child->setHidden(false), child->setAlpha(1.0), child->setUserInteractionEnabled(true);
    }
    // A parent without interaction takes its subviews with it.
    panel->setUserInteractionEnabled(false);
    // The point at (160, 160) lies in the child, yet once the panel stops taking touches neither
    // one is hit and the touch goes to root.
    EXPECT_EQ(hit({160, 160}), root);
}

TEST_F(HitTestTest, LabelsAndImageViewsAreNotInteractiveByDefault) {
    auto label = std::make_shared<platform::Label>(Rect{0, 300, 100, 30});
    auto image = std::make_shared<platform::ImageView>(Rect{0, 400, 100, 30});
    root->addSubview(label);
    root->addSubview(image);
    // The label spans y 300..330 and the image 400..430, so these points land inside them. Both
    // still pass the touch to root until interaction is switched on.
    EXPECT_EQ(hit({50, 315}), root);
    EXPECT_EQ(hit({50, 415}), root);
    image->setUserInteractionEnabled(true);
    EXPECT_EQ(hit({50, 415}), image);
}

TEST_F(HitTestTest, ADisabledButtonTakesNoTapAndSendsNoAction) {
    auto button = std::make_shared<platform::Button>(Rect{0, 300, 100, 44});
    root->addSubview(button);
    int taps = 0;
    auto owner = std::make_shared<int>(0);
    button->addTarget(
        owner, [&](const std::shared_ptr<platform::Control>&) { ++taps; }, platform::ControlEventTouchUpInside);
    EXPECT_TRUE(tap(button));
    EXPECT_EQ(taps, 1);
    button->setEnabled(false);
    // A disabled button is skipped by hitTest, so the point reaches root and tap() reports that
    // the button was not reached.
    EXPECT_EQ(hit({50, 320}), root);
    EXPECT_FALSE(tap(button));
    EXPECT_EQ(taps, 1);
    // A target that has gone is not called.
    button->setEnabled(true);
    // With its owner released the target is not called, even though the tap still reaches the
    // re-enabled button.
    owner.reset();
    EXPECT_TRUE(tap(button));
    EXPECT_EQ(taps, 1);
}

TEST_F(HitTestTest, AScaledViewIsHitWhereItIsDrawn) {
    // A scale of 0.5 about the child's centre (100, 100 in the panel) shrinks 50..150 to 75..125,
    // which is 175..225 in the window. So (180, 180) hits the child, (170, 170) falls to the
    // panel, and frame() reports the scaled rect.
    child->setTransform(platform::ScaleTransform::scale(0.5, 0.5));  // now covers 75..125 in the panel
    EXPECT_EQ(hit({180, 180}), child);
    EXPECT_EQ(hit({170, 170}), panel);
    EXPECT_EQ(child->frame(), (Rect{75, 75, 50, 50}));
}

}  // namespace
