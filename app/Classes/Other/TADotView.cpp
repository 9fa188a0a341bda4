/*
 * A white-bordered ring that never changes size: its fill turns white when its page is current and
 * clear when it is not.
 */
#include "app/Classes/Other/TADotView.h"

TADotView::TADotView(const platform::Rect& frame) : TAAbstractDotView(frame) { TADotView::initialization(); }

void TADotView::initialization() {
    setBackgroundColor(platform::Color::clearColor());
    setCornerRadius(frame().width() / 2);
    setBorderColor(platform::Color::whiteColor());
    setBorderWidth(2.0);
}

void TADotView::changeActivityState(bool active) {
    setBackgroundColor(active ? platform::Color::whiteColor() : platform::Color::clearColor());
}
