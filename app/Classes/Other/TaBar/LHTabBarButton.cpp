/*
 * Binds a tab button to a TabBarItem. setItem swaps any earlier observer for one on the new item,
 * and every change reported, plus one at binding, reapplies the title, images, colours and badge.
 * The badge is a subview held weakly and pinned to the top right by layoutSubviews. The image and
 * title share the height in a 0.7 to 0.3 split.
 */
#include "app/Classes/Other/TaBar/LHTabBarButton.h"

#include "app/Classes/Other/UIColor+LH.h"

LHTabBarButton::LHTabBarButton() {
    imageView()->setContentMode(platform::ContentMode::Center);
    titleLabel()->setTextAlignment(platform::TextAlignment::Center);
    titleLabel()->setFont(platform::Font::systemFontOfSize(13));
    setTitleColor(platform::Color::blackColor(), platform::ControlStateNormal);
    auto badge = std::make_shared<LHBadgeButton>();
    // Flexible left and bottom margins keep the badge by the top right edge when the button
    // resizes.
    badge->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin | platform::AutoresizingFlexibleBottomMargin);
    addSubview(badge);
    badgeButton = badge;
}

LHTabBarButton::~LHTabBarButton() { stopObserving(); }

void LHTabBarButton::stopObserving() {
    // An observation id of 0 means none, and resetting it to 0 makes a second call do nothing.
    if (item_ && observation_) item_->removeObserver(observation_);
    observation_ = 0;
}

void LHTabBarButton::setItem(std::shared_ptr<platform::TabBarItem> item) {
    // The old item's observer is removed first, so one button never watches two items.
    stopObserving();
    item_ = std::move(item);
    if (item_) {
        // The item outlives no button that watches it: the observation ends with the button.
        std::weak_ptr<LHTabBarButton> weak = std::static_pointer_cast<LHTabBarButton>(shared_from_this());
        observation_ = item_->addObserver([weak](const std::string& keyPath) {
            if (auto self = weak.lock()) self->observeValueForKeyPath(keyPath);
        });
    }
    // An update with an empty key path shows the new item at once; a null item leaves the current
    // look as it was.
    observeValueForKeyPath("");
}

void LHTabBarButton::observeValueForKeyPath(const std::string&) {
    if (!item_) return;
    setTitle(item_->title(), platform::ControlStateNormal);
    setImage(item_->image(), platform::ControlStateNormal);
    setImage(item_->selectedImage(), platform::ControlStateSelected);
    // These are set on every update and override the black normal title colour from the
    // constructor.
    setTitleColor(LH::colorWithR(78, 75, 74), platform::ControlStateNormal);
    setTitleColor(LH::colorWithR(54, 119, 46), platform::ControlStateSelected);
    if (auto badge = badgeButton.lock()) badge->setBadgeValue(item_->badgeValue());
    setNeedsLayout();
}

void LHTabBarButton::layoutSubviews() {
    platform::Button::layoutSubviews();
    auto badge = badgeButton.lock();
    if (!badge) return;
    auto size = badge->frame().size;
    // The badge sits 5 points in from the right and 2 down; on a 30 wide button an 18 wide badge
    // lands at x 7.
    badge->setFrame({bounds().width() - size.width - 5, 2, size.width, size.height});
}

platform::Rect LHTabBarButton::imageRectForContentRect(const platform::Rect& contentRect) const {
    // On a 49 high button the image takes the top 34.3 points and the title the remaining 14.7.
    return {0, 0, contentRect.width(), bounds().height() * kImageRatio};
}

platform::Rect LHTabBarButton::titleRectForContentRect(const platform::Rect& contentRect) const {
    double top = bounds().height() * kImageRatio;
    return {0, top, contentRect.width(), bounds().height() - top};
}
