/*
 * Counts `seconds` down on a repeating one-second platform timer that holds the count only weakly,
 * so its owners (the delegate's list among them) decide how long it lives. The destructor and stop
 * end the timer, and the last tick records the end command.
 */
#include "app/Classes/Control/FLPCountDown.h"

#include "app/Classes/Other/AppDelegate.h"

std::shared_ptr<FLPCountDown> FLPCountDown::create() {
    std::shared_ptr<FLPCountDown> countDown(new FLPCountDown());
    if (auto delegate = AppDelegate::globalDelegate()) delegate->countDownArray.push_back(countDown);
    return countDown;
}

FLPCountDown::~FLPCountDown() {
    if (timer_) timer_->invalidate();
}

void FLPCountDown::start() {
    // Restarting ends the earlier timer first, so only one timer ever ticks.
    if (timer_) timer_->invalidate();
    std::weak_ptr<FLPCountDown> weak = weak_from_this();
    timer_ = platform::Timer::scheduled(1.0, true, [weak](const std::shared_ptr<platform::Timer>&) {
        if (auto self = weak.lock()) self->UpdateTime();
    });
    isStart = true;
}

void FLPCountDown::stop() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    isStart = false;
    seconds = 0;
    countNo = 0;
}

void FLPCountDown::UpdateTime() {
    if (!isStart) {
        if (timer_) timer_->invalidate();
        timer_.reset();
        return;
    }
    // Example: with seconds 3, the first three ticks bring it to 0, and the fourth tick ends the
    // count.
    if (seconds >= 1) {
        --seconds;
        return;
    }
    endCommand_ = "{\"value\":\"" + std::to_string(isCountOpen ? 1 : 0) + "\"}";
    stop();
}
