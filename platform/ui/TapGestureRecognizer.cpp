#include "platform/ui/TapGestureRecognizer.h"

#include "platform/Clock.h"
#include "platform/ui/View.h"

namespace platform {

void TapGestureRecognizer::touchesBegan(const Touch& touch) {
    beginTouch(touch);
    // A pause longer than the interval starts the count again.
    if (taps_ > 0 && Clock::now() - lastTapAt_ > kMaximumTapInterval) taps_ = 0;
}

void TapGestureRecognizer::touchesEnded(const Touch& touch) {
    lastLocation_ = touch.location;
    ++taps_;
    lastTapAt_ = Clock::now();
    if (taps_ >= tapsRequired_) {
        taps_ = 0;
        setState(GestureRecognizerState::Ended);
        setState(GestureRecognizerState::Possible);
    }
}

}  // namespace platform
