#pragma once
// The navigation controller (UINavigationController): a stack of screens, the top one shown under
// the navigation bar. Pushes and pops complete at once, with the appearance callbacks in the
// platform's order.
#include <memory>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

namespace platform {

class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
    // The stack's screens with their parent link set (call after making the controller shared).

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return children_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated);
    std::shared_ptr<ViewController> topViewController() const;
    // The top screen, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    virtual void pushViewController(const std::shared_ptr<ViewController>& vc, bool animated);
    virtual std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& vc,
                                                                     bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);

    std::shared_ptr<NavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // A child added directly goes on top of the stack.
    void addChildViewController(const std::shared_ptr<ViewController>& child) override;
    void loadView() override;

protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

private:
    // Moves from the present stack to `stack`, showing its top.
    void transition(std::vector<std::shared_ptr<ViewController>> stack, bool animated);
    void showTop();
    void layoutTop();

    // The root given to the constructor gets its parent link once this object is shared.
    void adopt() const;

    std::shared_ptr<NavigationBar> bar_;
    bool barHidden_ = false;
};

}  // namespace platform
