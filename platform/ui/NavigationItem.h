#pragma once
// What a screen shows in the navigation bar (UINavigationItem): a title and the bar button items.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/BarButtonItem.h"

namespace platform {

class NavigationItem {
public:
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> t) { title_ = std::move(t), changed(); }
    const std::shared_ptr<BarButtonItem>& leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) { left_ = std::move(item), changed(); }
    const std::shared_ptr<BarButtonItem>& rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) { right_ = std::move(item), changed(); }
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> v) { titleView_ = std::move(v), changed(); }
    // Set by the bar that shows the item, so that changes show at once.
    void setOnChange(std::function<void()> f) { onChange_ = std::move(f); }

private:
    void changed() {
        if (onChange_) onChange_();
    }
    std::optional<std::string> title_;
    std::shared_ptr<BarButtonItem> left_, right_;
    std::shared_ptr<View> titleView_;
    std::function<void()> onChange_;
};

}  // namespace platform
