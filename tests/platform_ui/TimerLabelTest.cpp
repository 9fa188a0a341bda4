// The counting label on the virtual clock: a timer shows the time left as HH:mm:ss, ticks when the
// shown second changes, stops at zero and tells its delegate before its end block; pause, reset
// and a stopwatch.
#include <gtest/gtest.h>

#include "platform/ui/TimerLabel.h"
#include "platform/ui/ViewController.h"
#include "tests/support/ScreenHarness.h"

namespace {

using platform::TimerLabel;
using platform::TimerLabelType;

// Records each end notice in heard, which the fixture's end block also appends to, so tests see
// the order of delegate and block.
class Listener : public platform::TimerLabelDelegate {
public:
    void timerLabelFinshedCountDownTimerWithTime(const std::shared_ptr<TimerLabel>& label, double time) override {
        // The text is read during the call, so "00:00:00" in a notice proves the label already
        // shows zero when it is told.
        heard.push_back("delegate " + std::to_string(static_cast<int>(time)) + " " + label->text().value_or(""));
    }
    std::vector<std::string> heard;
};

class TimerLabelTest : public testsupport::ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        auto vc = std::make_shared<platform::ViewController>();
        show(vc);
        label = std::make_shared<TimerLabel>(platform::Rect{0, 100, 300, 60}, TimerLabelType::Timer);
        vc->view()->addSubview(label);
        label->setDelegate(listener);
        label->setEndedBlock(
            [this](double time) { listener->heard.push_back("block " + std::to_string(static_cast<int>(time))); });
    }
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<TimerLabel> label;
};

TEST_F(TimerLabelTest, ATimerCountsDownToZeroAndTellsTheDelegateThenTheBlock) {
    // 3725 s is 1 h 2 min 5 s, hence 01:02:05.
    label->setCountDownTime(3725);
    EXPECT_EQ(label->text(), "01:02:05");
    label->start();
    EXPECT_TRUE(label->counting());
    // At 0.5 s, 3724.5 s are left, but the shown second only moves once a whole second has passed.
    advance(0.5);
    EXPECT_EQ(label->text(), "01:02:05");
    advance(0.5);
    EXPECT_EQ(label->text(), "01:02:04");
    // 1 + 3723 s gone leaves 1 s; nothing is told before zero.
    advance(3723);
    EXPECT_EQ(label->text(), "00:00:01");
    EXPECT_TRUE(listener->heard.empty());
    // Both notices carry the full countdown time, 3725, not the time left, and the delegate comes
    // first.
    advance(1);
    EXPECT_FALSE(label->counting());
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"delegate 3725 00:00:00", "block 3725"}));
    advance(10);
    EXPECT_EQ(listener->heard.size(), 2u) << "told once";
}

TEST_F(TimerLabelTest, PauseKeepsTheTimeLeftAndResetGoesBackToTheStart) {
    label->setCountDownTime(60);
    label->start();
    advance(10);
    label->pause();
    EXPECT_EQ(label->text(), "00:00:50");
    advance(30);
    EXPECT_EQ(label->text(), "00:00:50");
    label->start();
    advance(20);
    EXPECT_EQ(label->text(), "00:00:30");
    // Reset while counting restarts from 60 s and keeps counting; after a pause it only shows the
    // start.
    label->reset();
    EXPECT_EQ(label->text(), "00:01:00");
    EXPECT_TRUE(label->counting()) << "a counting timer counts on from the start";
    advance(1);
    EXPECT_EQ(label->text(), "00:00:59");
    label->pause();
    label->reset();
    advance(5);
    EXPECT_EQ(label->text(), "00:01:00");
    EXPECT_TRUE(listener->heard.empty());
}

TEST_F(TimerLabelTest, AZeroTimerEndsFromTheRunLoopNotInsideStart) {
    // A zero timer ends on the first clock run after start(), not inside it.
    label->setCountDownTime(0);
    label->start();
    EXPECT_TRUE(listener->heard.empty());
    advance(0.001);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"delegate 0 00:00:00", "block 0"}));
    // A negative time is held as 0.
    label->setCountDownTime(-5);
    EXPECT_EQ(label->countDownTime(), 0);
}

TEST_F(TimerLabelTest, AStopwatchCountsUpAndALabelThatGoesStopsTicking) {
    // Counting up for 61.5 s shows 00:01:01, with the half second dropped.
    label->setTimerType(TimerLabelType::Stopwatch);
    label->start();
    advance(61.5);
    EXPECT_EQ(label->text(), "00:01:01");
    std::weak_ptr<TimerLabel> weak = label;
    // Once the fixture's pointer goes, the weak pointer must expire, so the pending tick does not
    // keep the label alive.
    label->removeFromSuperview();
    label.reset();
    EXPECT_TRUE(weak.expired()) << "its tick holds it weakly";
    advance(5);
}

}  // namespace
