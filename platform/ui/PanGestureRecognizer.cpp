/*
 * Measures the finger's translation from where the touch began. The state goes from Possible to
 * Began past the hysteresis, to Changed on each later move, and to Ended on lift, then back to
 * Possible. failed_ stays set for the rest of a touch once the should-begin test refuses or the
 * touch is cancelled.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include <cmath>

#include "platform/ui/View.h"

namespace platform {

void PanGestureRecognizer::touchesBegan(const Touch& touch) {
    beginTouch(touch);
    start_ = touch.location;
    translation_ = {};
    failed_ = false;
}

void PanGestureRecognizer::touchesMoved(const Touch& touch) {
    lastLocation_ = touch.location;
    if (failed_) return;
    translation_ = {touch.location.x - start_.x, touch.location.y - start_.y};
    auto s = state();
    if (s == GestureRecognizerState::Began || s == GestureRecognizerState::Changed) {
        setState(GestureRecognizerState::Changed);
        return;
    }
    // The distance is measured in a straight line: a move of (6, 8) is exactly 10 and begins,
    // while (6, 7) is about 9.2 and waits.
    if (std::hypot(translation_.x, translation_.y) < kHysteresis) return;
    if (shouldBegin_ && !shouldBegin_(translation_)) {
        failed_ = true;
        return;
    }
    setState(GestureRecognizerState::Began);
}

void PanGestureRecognizer::touchesEnded(const Touch& touch) {
    lastLocation_ = touch.location;
    auto s = state();
    if (s == GestureRecognizerState::Began || s == GestureRecognizerState::Changed) {
        // The translation is updated from the lift point only when the pan had begun.
        translation_ = {touch.location.x - start_.x, touch.location.y - start_.y};
        setState(GestureRecognizerState::Ended);
    }
    setState(GestureRecognizerState::Possible);
}

void PanGestureRecognizer::touchesCancelled(const Touch& touch) {
    GestureRecognizer::touchesCancelled(touch);
    // Later moves of the same touch cannot begin a pan; the next touchesBegan clears the flag.
    failed_ = true;
}

}  // namespace platform
