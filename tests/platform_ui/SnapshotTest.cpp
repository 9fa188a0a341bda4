#include <filesystem>

#include <gtest/gtest.h>

#include "platform/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "tests/platform_ui/UiTestImages.h"
#include "tests/support/ScreenHarness.h"

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;

// Colours compared to within one step of eight bits.
void expectColor(const std::shared_ptr<platform::Snapshot>& shot, Point p, const Color& expected) {
    // colorAt returns an empty optional for a point outside the picture; ASSERT_TRUE then leaves
    // this helper before the channels are read.
    auto c = shot->colorAt(p);
    ASSERT_TRUE(c) << "outside the picture at " << p.x << "," << p.y;
    // A tolerance of 1.5/255 lets each channel differ by one 8-bit step through rounding, but not
    // by two.
    EXPECT_NEAR(c->red(), expected.red(), 1.5 / 255) << "at " << p.x << "," << p.y;
    EXPECT_NEAR(c->green(), expected.green(), 1.5 / 255) << "at " << p.x << "," << p.y;
    EXPECT_NEAR(c->blue(), expected.blue(), 1.5 / 255) << "at " << p.x << "," << p.y;
}

// A fixed layout with a grey background, a Chinese title, a rounded bordered card, a blue image
// view, a bold Chinese label, a half-scaled view and a hidden view, each kept as a member so tests
// can inspect it.
class SmallScreen : public platform::ViewController {
public:
    void viewDidLoad() override {
        auto v = view();
        v->setBackgroundColor(Color(237 / 255.0, 238 / 255.0, 239 / 255.0));
        setTitle("设备列表");
        card = std::make_shared<platform::View>(Rect{20, 100, 200, 100});
        card->setBackgroundColor(Color(0, 183 / 255.0, 40 / 255.0));
        // With a corner radius of 20, the corner points of the 200 by 100 frame are left
        // unpainted.
        card->setCornerRadius(20);
        card->setBorderWidth(4);
        card->setBorderColor(Color::redColor());
        v->addSubview(card);
        icon = std::make_shared<platform::ImageView>(Rect{250, 100, 60, 60});
        icon->setImage(platform::Image::imageNamed("blue"));
        v->addSubview(icon);
        label = std::make_shared<platform::Label>(Rect{20, 300, 335, 40});
        label->setText("设备在线");
        label->setFont(platform::Font::boldSystemFontOfSize(30));
        label->setTextColor(Color::blackColor());
        v->addSubview(label);
        half = std::make_shared<platform::View>(Rect{20, 400, 100, 100});
        half->setBackgroundColor(Color::blueColor());
        // Halving the scale of a 100-point square framed from x 20 and y 400 should draw it from
        // 45 to 95 and from 425 to 475, around its centre (70, 450).
        half->setTransform(platform::ScaleTransform::scale(0.5, 0.5));
        v->addSubview(half);
        hiddenView = std::make_shared<platform::View>(Rect{200, 400, 100, 100});
        hiddenView->setBackgroundColor(Color::redColor());
        // The hidden view is still added to the view, so its frame exists but it should draw
        // nothing.
        hiddenView->setHidden(true);
        v->addSubview(hiddenView);
    }
    std::shared_ptr<platform::View> card, half, hiddenView;
    std::shared_ptr<platform::ImageView> icon;
    std::shared_ptr<platform::Label> label;
};

class SnapshotTest : public testsupport::ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        // The navigation bar's appearance is set for the whole class, so the colours also apply to
        // bars made later in a test.
        ASSERT_TRUE(uitest::writeSquarePNG(bundle.path(), "blue@2x.png", Color::blueColor(), 10, 2));
        platform::Bundle::setMainBundlePath(bundle.path());
        platform::NavigationBar::appearance().barTintColor = Color(24 / 255.0, 31 / 255.0, 33 / 255.0);
        platform::NavigationBar::appearance().titleColor = Color::whiteColor();
    }
    testsupport::TempDir bundle{"ui-bundle"};
};

TEST_F(SnapshotTest, ASmallScreenIsDrawnWhereItsFramesSay) {
    auto screen = std::make_shared<SmallScreen>();
    show(std::make_shared<platform::NavigationController>(screen));
    // A named snapshot is also written to the binary directory as snapshots/small-screen.png.
    auto shot = snapshot("small-screen");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixelWidth(), 750);
    EXPECT_EQ(shot->pixelHeight(), 1334);
    EXPECT_TRUE(std::filesystem::exists(testsupport::binaryDir() + "/snapshots/small-screen.png"));

    // The screen background, the navigation bar in its tint, and the status bar strip above it.
    expectColor(shot, {5, 600}, Color(237 / 255.0, 238 / 255.0, 239 / 255.0));
    // The point (5, 40) lies inside the navigation bar, which is drawn in the tint set in SetUp.
    expectColor(shot, {5, 40}, Color(24 / 255.0, 31 / 255.0, 33 / 255.0));
    EXPECT_TRUE(showsText("设备列表"));
    // The card: its fill, its border inside the frame, and its rounded corner left unpainted.
    expectColor(shot, {120, 150}, Color(0, 183 / 255.0, 40 / 255.0));
    // The point (120, 101) is one point below the card's top edge at y 100, inside its 4-point
    // border, so it shows red.
    expectColor(shot, {120, 101}, Color::redColor());
    // The point (21, 101) lies inside the frame but outside the rounded corner: its distance from
    // the arc's centre (40, 120) is about 26.9, more than the radius of 20, so the background
    // shows.
    expectColor(shot, {21, 101}, Color(237 / 255.0, 238 / 255.0, 239 / 255.0));
    // The image stretched to the image view's frame.
    expectColor(shot, {252, 102}, Color::blueColor());
    expectColor(shot, {308, 158}, Color::blueColor());
    expectColor(shot, {312, 130}, Color(237 / 255.0, 238 / 255.0, 239 / 255.0));
    // The half-size view is drawn about its centre; the hidden view not at all.
    expectColor(shot, {70, 450}, Color::blueColor());
    expectColor(shot, {30, 410}, Color(237 / 255.0, 238 / 255.0, 239 / 255.0));
    expectColor(shot, {250, 450}, Color(237 / 255.0, 238 / 255.0, 239 / 255.0));
}

TEST_F(SnapshotTest, ChineseTextIsDrawnWithTheCJKFont) {
    auto screen = std::make_shared<SmallScreen>();
    // This screen is shown without a navigation controller, so only the view's own content is in
    // the picture.
    show(screen);
    auto shot = snapshot();
    // Some pixel of the label's row is dark: the glyphs were found and drawn.
    int dark = 0;
    // Sampling every half point over 180 by 30 points gives 360 by 60 = 21600 samples; more than
    // 100 of them must be dark.
    for (double x = 20; x < 200; x += 0.5) {
        for (double y = 305; y < 335; y += 0.5) {
            auto c = shot->colorAt({x, y});
            if (c && c->red() < 0.3 && c->green() < 0.3 && c->blue() < 0.3) ++dark;
        }
    }
    EXPECT_GT(dark, 100);
    // With a height of 0 and a width of 335, the four-character label at a 30-point bold font must
    // measure between 25 and 35 points per character.
    auto size = screen->label->sizeThatFits({335, 0});
    EXPECT_GT(size.width, 4 * 25.0);
    EXPECT_LT(size.width, 4 * 35.0);
}

TEST_F(SnapshotTest, AClippingParentCutsItsChildren) {
    auto vc = std::make_shared<platform::ViewController>();
    show(vc);
    auto parent = std::make_shared<platform::View>(Rect{50, 50, 100, 100});
    // The child sits at (50, 50) within the parent, so it covers x and y from 100 to 200 on
    // screen, while the parent covers only 50 to 150.
    auto child = std::make_shared<platform::View>(Rect{50, 50, 100, 100});
    child->setBackgroundColor(Color::redColor());
    parent->addSubview(child);
    vc->view()->addSubview(parent);
    // The point (175, 175) is inside the child but outside the parent, so without clipping it is
    // red.
    expectColor(snapshot(), {175, 175}, Color::redColor());
    parent->setClipsToBounds(true);
    // Each call to snapshot renders again, so once clipping is on, the same point shows the white
    // view controller background, while (125, 125), inside both views, stays red.
    expectColor(snapshot(), {175, 175}, Color::whiteColor());
    expectColor(snapshot(), {125, 125}, Color::redColor());
}

TEST_F(SnapshotTest, ANavigationControllersBarReachesUpBehindTheStatusBar) {
    const Color bar(24 / 255.0, 31 / 255.0, 33 / 255.0), ground(237 / 255.0, 238 / 255.0, 239 / 255.0);
    auto screen = std::make_shared<SmallScreen>();
    show(std::make_shared<platform::NavigationController>(screen));
    auto shot = snapshot();
    // Samples from y 0.5 to 40 all show the bar colour: the bar fills the strip above it as well
    // as its own height.
    for (double y : {0.5, 10.0, 19.5, 40.0}) expectColor(shot, {100, y}, bar);
    expectColor(shot, {100, 70}, ground);
    // A bar standing anywhere else keeps to its own frame.
    auto loose = std::make_shared<platform::NavigationBar>();
    loose->setFrame({0, 300, 375, 44});
    screen->view()->addSubview(loose);
    shot = snapshot();
    expectColor(shot, {5, 290}, ground);
    expectColor(shot, {5, 320}, bar);
}

TEST_F(SnapshotTest, AStretchedImageShowsNoSeamBetweenItsSlices) {
    // A white image is written here on a black background, so any gap between slices shows up as a
    // darker pixel.
    ASSERT_TRUE(uitest::writeSquarePNG(bundle.path(), "white@2x.png", Color::whiteColor(), 10, 2));
    auto vc = std::make_shared<platform::ViewController>();
    show(vc);
    vc->view()->setBackgroundColor(Color::blackColor());
    // Caps in the middle, and a frame off the pixel grid: the slices meet between pixels.
    auto image = platform::Image::imageNamed("white")->stretchableImageWithLeftCapWidth(5, 5);
    // The frame runs from 20.3 to 220.5 across and from 100.3 to 130.4 down, so the slice edges
    // fall between pixels.
    auto view = std::make_shared<platform::ImageView>(Rect{20.3, 100.3, 200.2, 30.1});
    view->setImage(image);
    vc->view()->addSubview(view);
    auto shot = snapshot();
    // Points at every half point along a horizontal and a vertical line inside the frame must all
    // be white.
    for (double x = 21; x < 220; x += 0.5) expectColor(shot, {x, 115}, Color::whiteColor());
    for (double y = 101; y < 130; y += 0.5) expectColor(shot, {120, y}, Color::whiteColor());
}

}  // namespace
