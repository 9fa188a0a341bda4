/*
 * Lays out a platform button with the image in the top imageRation share of the content height and
 * the title below it, with coloured backgrounds on both.
 */
#include "app/Classes/Other/LHButton.h"

LHButton::LHButton(const platform::Rect& frame) : platform::Button(frame) {
    imageView()->setBackgroundColor(platform::Color::redColor());
    titleLabel()->setBackgroundColor(platform::Color::blueColor());
    titleLabel()->setTextAlignment(platform::TextAlignment::Center);
}

platform::Rect LHButton::imageRectForContentRect(const platform::Rect& contentRect) const {
    return {0, 0, contentRect.width(), contentRect.height() * imageRation};
}

platform::Rect LHButton::titleRectForContentRect(const platform::Rect& contentRect) const {
    // Example: height 100 and imageRation 0.6 give the image 0 to 60 and the title from 60, 40
    // high.
    double h = contentRect.height();
    return {0, h * imageRation, contentRect.width(), h * (1 - imageRation)};
}
