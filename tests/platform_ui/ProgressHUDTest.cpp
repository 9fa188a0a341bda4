/*
 * Tests the progress overlay against the harness's virtual clock: a delayed hide takes effect only
 * once its time has passed, an overlay without a delay stays until hidden through the view it was
 * added to, and a later show cancels a pending hide. hudMessage() is empty once no overlay shows.
 */
#include <gtest/gtest.h>

#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "tests/support/ScreenHarness.h"

namespace {

using platform::ProgressHUD;

class ProgressHUDTest : public testsupport::ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        // A shown screen gives the window a root view controller, whose view the second test
        // searches in vain.
        show(std::make_shared<platform::ViewController>());
    }
};

TEST_F(ProgressHUDTest, AnOverlayHidesItselfAfterItsDelayOnTheVirtualClock) {
    auto hud = ProgressHUD::showHUDAddedTo(window(), true);
    hud->setMode(platform::ProgressHUDMode::CustomView);
    hud->setCustomView(std::make_shared<platform::ImageView>(platform::Rect{0, 0, 37, 37}));
    hud->setDetailsLabelText("密码错误");
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, 1.0);
    std::weak_ptr<ProgressHUD> weak = hud;
    // Dropping the test's pointer lets weak.expired() at the end show that hiding with removal let
    // the overlay go.
    hud.reset();

    EXPECT_EQ(hudMessage(), "密码错误");
    // 0.999 and then 0.002 straddle the 1.0 delay: still shown at 0.999, gone at 1.001.
    advance(0.999);
    EXPECT_EQ(hudMessage(), "密码错误");
    advance(0.002);
    EXPECT_FALSE(hudMessage());
    // Removed from the window and gone.
    EXPECT_TRUE(weak.expired());
}

TEST_F(ProgressHUDTest, AnOverlayWithoutADelayStaysUntilItsOwnerHidesIt) {
    auto hud = ProgressHUD::showHUDAddedTo(window(), true);
    hud->setDetailsLabelText("登录中");
    hud->setDimBackground(true);
    advance(60);
    EXPECT_EQ(hudMessage(), "登录中");
    // Looking in another view finds nothing and hides nothing.
    EXPECT_FALSE(ProgressHUD::hideHUDForView(window()->rootViewController()->view(), true));
    EXPECT_EQ(hudMessage(), "登录中");
    EXPECT_TRUE(ProgressHUD::hideHUDForView(window(), true));
    EXPECT_FALSE(hudMessage());
    EXPECT_EQ(hud->superview(), nullptr);
}

TEST_F(ProgressHUDTest, HidingEarlyCancelsTheDelayedHide) {
    auto first = ProgressHUD::showHUDAddedTo(window(), true);
    first->setDetailsLabelText("first");
    first->hide(true, 1.0);
    // The immediate hide and the show after it must cancel the 1.0 delay, since at 2.0 the overlay
    // still shows.
    first->hide(true);
    // Shown again before the old delay would have run: it stays.
    first->show(true);
    advance(2.0);
    EXPECT_EQ(hudMessage(), "first");
}

}  // namespace
