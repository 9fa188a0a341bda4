#pragma once
// The tab bar (UITabBar) along the bottom: one button per item, which the program may remove and
// cover with a bar of its own.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

namespace platform {

class TabBar : public View {
public:
    static constexpr double kHeight = 49;
    TabBar();
    // One button per item; tapping button i calls `onSelect` with i.
    void setItems(const std::vector<std::shared_ptr<TabBarItem>>& items, std::function<void(size_t)> onSelect);
    void setSelectedIndex(size_t index);
    void layoutSubviews() override;

private:
    std::vector<std::shared_ptr<Button>> buttons_;
    std::function<void(size_t)> onSelect_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace platform
