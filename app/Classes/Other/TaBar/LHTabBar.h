#pragma once
// The control area's own tab bar, laid over the system one: a row of LHTabBarButton, one per
// screen, of which the touched one becomes the selected one and is reported to the delegate. The
// tab the main control screen asked for (defaults key "selectIndex", 1-based) starts selected.
#include <memory>

#include "app/Classes/Other/TaBar/LHTabBarButton.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

class LHTabBar;

class LHTabBarDelegate {
public:
    virtual ~LHTabBarDelegate() = default;
    // A button was touched: the tags of the button selected before (0 when none) and of this one.
    virtual void tabBar(const std::shared_ptr<LHTabBar>& tabBar, int from, int to) = 0;
    virtual void tabBarDidPlusButton(const std::shared_ptr<LHTabBar>& tabBar) = 0;
};

class LHTabBar : public platform::View {
public:
    static constexpr const char* kSelectIndexKey = "selectIndex";

    explicit LHTabBar(const platform::Rect& frame = {});

    std::weak_ptr<LHTabBarDelegate> delegate;
    std::weak_ptr<LHTabBarButton> selectButton;

    void addTabBarButtonWithItem(const std::shared_ptr<platform::TabBarItem>& item);
    void buttonClick(const std::shared_ptr<LHTabBarButton>& button);
    // Buttons side by side in equal shares; each takes its position as its tag.
    void layoutSubviews() override;
};
