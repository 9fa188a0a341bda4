// The round progress view: its progress kept in range and announced on change, the central view
// inside the ring, the arc drawn from 12 o'clock, and the fill while a finger is on it.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Label.h"
#include "platform/ui/RingProgressView.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/ViewController.h"
#include "tests/support/ScreenHarness.h"

namespace {

using platform::RingProgressView;

class RingProgressViewTest : public testsupport::ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        auto screen = std::make_shared<platform::ViewController>();
        show(screen);
        ring = std::make_shared<RingProgressView>(platform::Rect{50, 100, 200, 200});
        ring->setTintColor(platform::Color::redColor());
        ring->setBorderWidth(2);
        ring->setLineWidth(5);
        screen->view()->addSubview(ring);
    }
    bool red(platform::Point p) const {
        auto colour = platform::Snapshot::ofView(ring)->colorAt(p);
        return colour && colour->red() > 0.8 && colour->green() < 0.3;
    }
    std::shared_ptr<RingProgressView> ring;
};

TEST_F(RingProgressViewTest, ProgressIsKeptInRangeAndAnnouncedOnChange) {
    std::vector<double> seen;
    ring->setProgressChangedBlock([&](RingProgressView&, double progress) { seen.push_back(progress); });
    ring->setProgress(0.25);
    ring->setProgress(0.25);
    ring->setProgress(7);
    ring->setProgress(-1);
    ring->setProgress(std::nan(""));
    EXPECT_EQ(seen, (std::vector<double>{0.25, 1.0, 0.0}));
    EXPECT_EQ(ring->progress(), 0.0);
}

TEST_F(RingProgressViewTest, TheArcGrowsClockwiseFromTheTop) {
    ring->setProgress(0.25);
    window()->layoutIfNeeded();
    // The arc runs just inside the border (radius 100 - 2 - 1 - 2.5): half past 1 o'clock is on
    // it, half past 7 not yet.
    double r = 94.5 * std::sqrt(0.5);
    EXPECT_TRUE(red({100 + r, 100 - r}));
    EXPECT_FALSE(red({100 - r, 100 + r}));
    EXPECT_TRUE(red({100, 1}));     // the border at the top
    EXPECT_FALSE(red({100, 100}));  // nothing in the middle
}

TEST_F(RingProgressViewTest, TheCentralViewSitsInsideTheRing) {
    auto label = std::make_shared<platform::Label>();
    ring->setCentralView(label);
    window()->layoutIfNeeded();
    EXPECT_EQ(label->superview(), ring);
    auto frame = label->frame();
    EXPECT_NEAR(frame.midX(), 100, 1e-9);
    EXPECT_NEAR(frame.midY(), 100, 1e-9);
    EXPECT_LE(frame.width(), 200 - 2 * (2 + 5));
    // Another replaces it.
    auto other = std::make_shared<platform::Label>();
    ring->setCentralView(other);
    EXPECT_EQ(label->superview(), nullptr);
}

TEST_F(RingProgressViewTest, AFingerOnItFillsIt) {
    platform::Touch touch{{150, 200}, ring};
    ring->touchesBegan(touch);
    EXPECT_TRUE(ring->isFilled());
    EXPECT_TRUE(red({100, 100}));
    ring->touchesEnded(touch);
    EXPECT_FALSE(ring->isFilled());
    ring->setFillOnTouch(false);
    ring->touchesBegan(touch);
    EXPECT_FALSE(ring->isFilled());
}

}  // namespace
