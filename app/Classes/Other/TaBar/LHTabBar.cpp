/*
 * Keeps a row of equal-width tab buttons, one LHTabBarButton per added item. A touch down on a
 * button goes through buttonClick, which tells the delegate the old and new tags before moving the
 * selection. layoutSubviews renumbers the tags by position. The selection is held weakly, and so
 * is each button inside its own touch handler.
 */
#include "app/Classes/Other/TaBar/LHTabBar.h"

#include "app/Classes/Other/UIColor+LH.h"
#include "platform/UserDefaults.h"

LHTabBar::LHTabBar(const platform::Rect& frame) : platform::View(frame) {
    setBackgroundColor(LH::colorWithR(226, 226, 226));
}

void LHTabBar::addTabBarButtonWithItem(const std::shared_ptr<platform::TabBarItem>& item) {
    auto button = std::make_shared<LHTabBarButton>();
    addSubview(button);
    button->setItem(item);
    // Weak references keep the handler from holding the bar or its button alive.
    std::weak_ptr<LHTabBar> weak = std::static_pointer_cast<LHTabBar>(shared_from_this());
    std::weak_ptr<LHTabBarButton> weakButton = button;
    button->addTarget(
        weak_from_this(),
        [weak, weakButton](const std::shared_ptr<platform::Control>&) {
            auto self = weak.lock();
            auto touched = weakButton.lock();
            if (self && touched) self->buttonClick(touched);
        },
        platform::ControlEventTouchDown);
    // The new button's 1-based position is compared with the stored index, so with "selectIndex"
    // at 2 the second button added is selected at once.
    auto asked = platform::UserDefaults::standard().integerForKey(kSelectIndexKey);
    if (static_cast<long long>(subviews().size()) == asked) buttonClick(button);
}

void LHTabBar::buttonClick(const std::shared_ptr<LHTabBarButton>& button) {
    auto previous = selectButton.lock();
    // The delegate hears of the touch before the selection changes; with no earlier selection it
    // gets 0 as the old tag.
    if (auto d = delegate.lock()) {
        d->tabBar(std::static_pointer_cast<LHTabBar>(shared_from_this()),
                  previous ? static_cast<int>(previous->tag()) : 0, static_cast<int>(button->tag()));
    }
    if (previous) previous->setSelected(false);
    button->setSelected(true);
    selectButton = button;
}

void LHTabBar::layoutSubviews() {
    const auto& buttons = subviews();
    // The divisor is at least 1, so an empty bar still divides safely; 320 points shared by 5
    // buttons gives each one 64.
    double width = bounds().width() / static_cast<double>(std::max<size_t>(1, buttons.size()));
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setFrame({static_cast<double>(i) * width, 0, width, bounds().height()});
        // Tags follow position from 0, and that tag is the index the delegate receives as the
        // target tab.
        buttons[i]->setTag(static_cast<long>(i));
    }
}
