#pragma once
// The tab bar controller (UITabBarController): child screens of which one is shown above the tab
// bar; switching tabs runs the appearance callbacks of the two screens.
#include <memory>
#include <vector>

#include "platform/ui/TabBar.h"
#include "platform/ui/ViewController.h"

namespace platform {

class TabBarController : public ViewController {
public:
    TabBarController();
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return children_; }
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& vcs, bool animated = false);
    // A child added directly becomes the next tab.
    void addChildViewController(const std::shared_ptr<ViewController>& child) override;

    size_t selectedIndex() const { return selected_; }
    void setSelectedIndex(size_t index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& vc);

    std::shared_ptr<TabBar> tabBar();
    void loadView() override;

protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

private:
    void showSelected();
    void refreshBar();
    std::shared_ptr<TabBar> tabBar_;
    size_t selected_ = 0;
};

}  // namespace platform
