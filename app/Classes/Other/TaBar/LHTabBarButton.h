#pragma once
// One button of the control area's tab bar: its item's image above its title, with a badge in the
// top right corner. It follows the item's title, images and badge as they change, and never shows
// a highlighted state.
#include <memory>

#include "app/Classes/Other/TaBar/LHBadgeButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/TabBarItem.h"

class LHTabBarButton : public platform::Button {
public:
    // Share of the height the image takes; the title has the rest.
    static constexpr double kImageRatio = 0.7;

    LHTabBarButton();
    ~LHTabBarButton() override;

    const std::shared_ptr<platform::TabBarItem>& item() const { return item_; }
    void setItem(std::shared_ptr<platform::TabBarItem> item);
    std::weak_ptr<LHBadgeButton> badgeButton;

    // The item changed one of its observed properties.
    void observeValueForKeyPath(const std::string& keyPath);

    platform::Rect imageRectForContentRect(const platform::Rect& contentRect) const override;
    platform::Rect titleRectForContentRect(const platform::Rect& contentRect) const override;
    void setHighlighted(bool) override {}
    // The badge keeps to the top right corner whatever the button's width.
    void layoutSubviews() override;

private:
    void stopObserving();
    std::shared_ptr<platform::TabBarItem> item_;
    long observation_ = 0;
};
