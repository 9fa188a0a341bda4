/*
 * Keeps the count as seconds banked from earlier runs plus the clock time since the present run
 * began, and turns it into the label's text in update(). start, pause and reset change that state,
 * then start or stop the one one-shot Timer. Each tick redraws and schedules the next for the
 * moment the shown second changes. A timer whose time is gone ends in finish(), which fixes the
 * count at the whole time before telling the delegate and the end block.
 */
#include "platform/ui/TimerLabel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Clock.h"
#include "platform/Timer.h"

namespace platform {
namespace {

// A tick lands on a second's boundary; the clock's rounding may leave it a hair short.
constexpr double kSlack = 1e-6;

// Hours do not wrap at 24: 90061 seconds gives 90061 / 3600 = 25, 1501 % 60 = 1 and 1, so
// "25:01:01".
std::string hoursMinutesSeconds(long long seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

}  // namespace

TimerLabel::TimerLabel(const Rect& frame, TimerLabelType type) : Label(frame), type_(type) { update(); }

TimerLabel::~TimerLabel() { stopTicking(); }

void TimerLabel::setTimerType(TimerLabelType type) {
    type_ = type;
    update();
}

void TimerLabel::setCountDownTime(double seconds) {
    countDownTime_ = std::max(0.0, seconds);
    update();
}

double TimerLabel::elapsed() const { return elapsedBefore_ + (counting_ ? Clock::now() - startedAt_ : 0); }

void TimerLabel::start() {
    if (counting_) return;
    counting_ = true;
    startedAt_ = Clock::now();
    update();
    scheduleTick();
}

void TimerLabel::pause() {
    if (!counting_) return;
    elapsedBefore_ = elapsed();
    counting_ = false;
    stopTicking();
    update();
}

void TimerLabel::reset() {
    elapsedBefore_ = 0;
    startedAt_ = Clock::now();
    if (!counting_) stopTicking();
    update();
    if (counting_) scheduleTick();
}

void TimerLabel::update() {
    // A timer rounds the time left up and a stopwatch rounds the time gone down. A 10 s timer 0.4
    // s in has 9.6 left and shows 00:00:10. At 9.0 s gone it shows 00:00:01, and zero only when
    // the time is up.
    double shown = type_ == TimerLabelType::Timer ? std::ceil(std::max(0.0, countDownTime_ - elapsed()) - kSlack)
                                                  : std::floor(elapsed() + kSlack);
    setText(hoursMinutesSeconds(static_cast<long long>(std::max(0.0, shown))));
    setNeedsDisplay();
}

void TimerLabel::scheduleTick() {
    stopTicking();
    double delay;
    if (type_ == TimerLabelType::Timer) {
        // Until the shown second changes, or at once when the time is up: the end is told from
        // the run loop, never from inside start().
        double left = countDownTime_ - elapsed();
        double shown = std::ceil(left - kSlack);
        // With 9.6 s left, shown is 10, so the tick comes 9.6 - 9 = 0.6 s later, just as the
        // display should turn to 9.
        delay = left <= kSlack ? 0 : left - (shown - 1);
    } else {
        double e = elapsed();
        // At 3.25 s elapsed the next tick is 3 + 1 - 3.25 = 0.75 s away, on the next whole second.
        delay = std::floor(e + kSlack) + 1 - e;
    }
    // The timer's callback holds only a weak pointer, so a pending tick does not keep the label
    // alive. shared_from_this requires the label to be owned by a shared_ptr.
    std::weak_ptr<TimerLabel> weak = std::static_pointer_cast<TimerLabel>(shared_from_this());
    tick_ = Timer::scheduled(std::max(delay, 0.0), false, [weak](const std::shared_ptr<Timer>&) {
        auto self = weak.lock();
        if (!self || !self->counting_) return;
        if (self->type_ == TimerLabelType::Timer && self->countDownTime_ - self->elapsed() <= kSlack) {
            self->finish();
            return;
        }
        self->update();
        self->scheduleTick();
    });
}

void TimerLabel::stopTicking() {
    if (tick_) tick_->invalidate();
    tick_.reset();
}

void TimerLabel::finish() {
    // The count is pinned at exactly the whole time, so elapsed() and the shown 00:00:00 do not
    // depend on how late the last tick ran.
    elapsedBefore_ = countDownTime_;
    counting_ = false;
    update();
    auto self = std::static_pointer_cast<TimerLabel>(shared_from_this());
    double time = countDownTime_;
    if (auto d = delegate()) d->timerLabelFinshedCountDownTimerWithTime(self, time);
    if (endedBlock_) {
        // The block runs from a copy, so it can replace or clear the end block while it runs.
        auto block = endedBlock_;
        block(time);
    }
    // counting_ is already false here, so reset stops ticking and shows the whole time again
    // without scheduling a tick.
    if (resetAfterFinish_) reset();
}

}  // namespace platform
