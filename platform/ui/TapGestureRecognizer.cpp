/*
 * Counts taps across touch sequences and recognises once the required count is reached. A move
 * beyond the allowable distance, or a pause longer than the interval, starts the count again.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

#include "platform/Clock.h"
#include "platform/ui/View.h"

namespace platform {

void TapGestureRecognizer::touchesBegan(const Touch& touch) {
    beginTouch(touch);
    start_ = touch.location;
    moved_ = false;
    // A pause longer than the interval starts the count again.
    if (taps_ > 0 && Clock::now() - lastTapAt_ > kMaximumTapInterval) taps_ = 0;
}

void TapGestureRecognizer::touchesMoved(const Touch& touch) {
    lastLocation_ = touch.location;
    if (std::hypot(touch.location.x - start_.x, touch.location.y - start_.y) > kAllowableMovement) moved_ = true;
}

void TapGestureRecognizer::touchesEnded(const Touch& touch) {
    lastLocation_ = touch.location;
    if (moved_) {
        taps_ = 0;
        return;
    }
    ++taps_;
    lastTapAt_ = Clock::now();
    if (taps_ >= tapsRequired_) {
        taps_ = 0;
        // Ended, then Possible straight away, so the recogniser is ready for the next run of taps.
        setState(GestureRecognizerState::Ended);
        setState(GestureRecognizerState::Possible);
    }
}

}  // namespace platform
