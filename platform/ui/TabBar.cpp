/*
 * Lays out one button per tab item in equal-width columns along a bar pinned to the bottom of the
 * main screen, and passes a tap on button i to onSelect with i. Selection only toggles each
 * button's selected state.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/Screen.h"

namespace platform {

TabBar::TabBar() {
    Rect s = Screen::mainScreen().bounds();
    setFrame({0, s.height() - kHeight, s.width(), kHeight});
    setBackgroundColor(Color(0.97, 0.97, 0.97));
}

void TabBar::setItems(const std::vector<std::shared_ptr<TabBarItem>>& items, std::function<void(size_t)> onSelect) {
    // The old buttons leave the view first, so a second call replaces the tabs rather than adding
    // to them.
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    onSelect_ = std::move(onSelect);
    for (size_t i = 0; i < items.size(); ++i) {
        auto button = std::make_shared<Button>();
        button->setTitle(items[i]->title(), ControlStateNormal);
        button->setTitleColor(Color::grayColor(), ControlStateNormal);
        button->setTitleColor(Color(0, 122 / 255.0, 1), ControlStateSelected);
        button->setImage(items[i]->image(), ControlStateNormal);
        button->setImage(items[i]->selectedImage(), ControlStateSelected);
        // shared_from_this needs the bar to be owned by a shared_ptr. The closure holds the bar
        // weakly, so its buttons never keep it alive.
        std::weak_ptr<TabBar> weak = std::static_pointer_cast<TabBar>(shared_from_this());
        button->addTarget(
            alive_,
            [weak, i](const std::shared_ptr<Control>&) {
                auto self = weak.lock();
                if (self && self->onSelect_) self->onSelect_(i);
            },
            ControlEventTouchUpInside);
        buttons_.push_back(button);
        addSubview(button);
    }
    setNeedsLayout();
}

void TabBar::setSelectedIndex(size_t index) {
    // An index past the end deselects every button.
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(i == index);
}

void TabBar::layoutSubviews() {
    Rect b = bounds();
    // Example: 375 points wide with 4 buttons gives 93.75 each, at x 0, 93.75, 187.5 and 281.25.
    double w = buttons_.empty() ? 0 : b.width() / static_cast<double>(buttons_.size());
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setFrame({w * static_cast<double>(i), 0, w, b.height()});
}

}  // namespace platform
