/*
 * Tracks the last touch location and a recognizer state, and runs each live target's action
 * whenever the state becomes Began, Changed, Ended or Cancelled. beginTouch starts a touch afresh,
 * and setState notes when Began or Ended happened within it.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/View.h"

namespace platform {

void GestureRecognizer::addTarget(std::weak_ptr<void> target, Action action) {
    if (action) targets_.push_back({std::move(target), std::move(action)});
}

Point GestureRecognizer::locationInView(const View* view) const {
    // The location is held in window points; a null view gets it as is.
    return view ? view->convertPointFromView(lastLocation_, nullptr) : lastLocation_;
}

void GestureRecognizer::beginTouch(const Touch& touch) {
    lastLocation_ = touch.location;
    recognizedInTouch_ = false;
}

void GestureRecognizer::touchesMoved(const Touch& touch) { lastLocation_ = touch.location; }

void GestureRecognizer::touchesCancelled(const Touch&) {
    // Only a gesture under way reports Cancelled to targets; in every case the recognizer then
    // returns to Possible without firing.
    if (state_ == GestureRecognizerState::Began || state_ == GestureRecognizerState::Changed) {
        setState(GestureRecognizerState::Cancelled);
    }
    state_ = GestureRecognizerState::Possible;
}

void GestureRecognizer::setState(GestureRecognizerState state) {
    state_ = state;
    bool fires = state == GestureRecognizerState::Began || state == GestureRecognizerState::Changed ||
                 state == GestureRecognizerState::Ended || state == GestureRecognizerState::Cancelled;
    if (state == GestureRecognizerState::Began || state == GestureRecognizerState::Ended) recognizedInTouch_ = true;
    if (!fires) return;
    auto self = shared_from_this();
    auto targets = targets_;  // an action may add targets
    for (auto& t : targets) {
        // A target that has gone is skipped, as the platform holds targets weakly.
        if (t.target.lock()) t.action(self);
    }
}

}  // namespace platform
