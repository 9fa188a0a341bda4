/*
 * Gives the animated ring its look and switches its state. Active fills it with the dot colour and
 * scales it by kActiveScale; inactive clears the fill and restores the identity transform.
 */
#include "app/Classes/Other/TAAnimatedDotView.h"

TAAnimatedDotView::TAAnimatedDotView(const platform::Rect& frame) : TAAbstractDotView(frame) {
    // The qualified call runs this class's setup, not a further override, while the object is
    // being built.
    TAAnimatedDotView::initialization();
}

void TAAnimatedDotView::initialization() {
    dotColor_ = platform::Color::whiteColor();
    setBackgroundColor(platform::Color::clearColor());
    // Half the width rounds a square frame into a circle.
    setCornerRadius(frame().width() / 2);
    setBorderColor(platform::Color::whiteColor());
    setBorderWidth(2.0);
}

void TAAnimatedDotView::setDotColor(const platform::Color& color) {
    dotColor_ = color;
    setBorderColor(color);
}

void TAAnimatedDotView::changeActivityState(bool active) {
    if (active) {
        animateToActiveState();
    } else {
        animateToDeactiveState();
    }
}

void TAAnimatedDotView::animateToActiveState() {
    setBackgroundColor(dotColor_);
    setTransform(platform::ScaleTransform::scale(kActiveScale, kActiveScale));
}

void TAAnimatedDotView::animateToDeactiveState() {
    setBackgroundColor(platform::Color::clearColor());
    setTransform(platform::ScaleTransform::identity());
}
