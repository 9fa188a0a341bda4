/*
 * Shows a tab's count on a stretchable badge picture. setBadgeValue keeps the text, then hides the
 * button when there is no value or the value reads 0. Otherwise it sets the title and resizes the
 * frame to the picture's height and to a width that follows the text's length, keeping the frame's
 * origin.
 */
#include "app/Classes/Other/TaBar/LHBadgeButton.h"

#include "app/Classes/Other/UIImage+LH.h"
#include "platform/UserDefaults.h"

LHBadgeButton::LHBadgeButton() {
    // The badge takes no touches of its own.
    setUserInteractionEnabled(false);
    setBackgroundImage(LH::resizedImageWithName("main_badge"), platform::ControlStateNormal);
    titleLabel()->setFont(platform::Font::systemFontOfSize(10));
}

void LHBadgeButton::setBadgeValue(std::optional<std::string> badgeValue) {
    badgeValue_ = std::move(badgeValue);
    if (!badgeValue_ || platform::textIntegerValue(*badgeValue_) == 0) {
        setHidden(true);
        return;
    }
    setHidden(false);
    setTitle(*badgeValue_, platform::ControlStateNormal);
    auto background = currentBackgroundImage();
    // Without a background picture the size is zero, so a shown badge gets no height.
    platform::Size picture = background ? background->size() : platform::Size{};
    auto frame = this->frame();
    frame.size.height = picture.height;
    // Up to one character the badge is the picture; longer counts widen it around their text.
    frame.size.width =
        badgeValue_->size() < 2 ? picture.width : titleLabel()->font().sizeOfText(*badgeValue_).width + 10;
    setFrame(frame);
}
