/*
 * A touch starts a one-shot timer; if it fires while the finger is still down, the recogniser
 * begins. Lifting or cancelling stops the timer, so a short press never begins.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include "platform/Timer.h"
#include "platform/ui/View.h"

namespace platform {

LongPressGestureRecognizer::~LongPressGestureRecognizer() { stopTimer(); }

void LongPressGestureRecognizer::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void LongPressGestureRecognizer::touchesBegan(const Touch& touch) {
    beginTouch(touch);
    stopTimer();
    // The timer holds only a weak pointer, so it does not keep a destroyed recogniser alive, and
    // firing after that does nothing.
    std::weak_ptr<LongPressGestureRecognizer> weak =
        std::static_pointer_cast<LongPressGestureRecognizer>(shared_from_this());
    timer_ = Timer::scheduled(minimumPressDuration_, false, [weak](const std::shared_ptr<Timer>&) {
        if (auto self = weak.lock()) self->setState(GestureRecognizerState::Began);
    });
}

void LongPressGestureRecognizer::touchesEnded(const Touch& touch) {
    stopTimer();
    lastLocation_ = touch.location;
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
        setState(GestureRecognizerState::Ended);
    }
    // Whether or not a press began, the recogniser returns to Possible for the next touch.
    setState(GestureRecognizerState::Possible);
}

void LongPressGestureRecognizer::touchesCancelled(const Touch& touch) {
    stopTimer();
    GestureRecognizer::touchesCancelled(touch);
}

}  // namespace platform
