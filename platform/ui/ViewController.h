#pragma once
// View controllers (UIViewController): a lazily loaded view, the appearance callbacks in the
// platform's order, child controllers, modal presentation, and the items the bars show.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

namespace platform {

class NavigationController;
class TabBarController;

// Posted (object: the controller) after a controller's view appeared, whether it is in front or
// inside another: what follows the screen in front looks again then, instead of on a timer.
namespace ViewControllerNotification {
inline constexpr const char* DidAppear = "ViewControllerDidAppearNotification";
}

enum class StatusBarStyle { Default, LightContent };
enum class ModalPresentationStyle { FullScreen, OverFullScreen };

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    // `nibName`: the interface file the view is built from; none means the class's own, which
    // subclasses name by passing it.
    explicit ViewController(std::optional<std::string> nibName = std::nullopt);
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The view, loaded on first use (loadView, then viewDidLoad).
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view) { view_ = std::move(view); }
    const std::optional<std::string>& nibName() const { return nibName_; }

    // Overridable life cycle.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const { return nullptr; }

    // The title (also the navigation item's and the tab bar item's title).
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    const std::shared_ptr<NavigationItem>& navigationItem() const { return navigationItem_; }
    const std::shared_ptr<TabBarItem>& tabBarItem() const { return tabBarItem_; }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool h) { hidesBottomBarWhenPushed_ = h; }
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool a) { adjustsInsets_ = a; }
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle s) { presentationStyle_ = s; }

    // Containment.
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    virtual void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Modal presentation. Transitions complete at once; `completion` runs after them.
    void presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                               std::function<void()> completion = nullptr);
    void dismissViewController(bool animated, std::function<void()> completion = nullptr);
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }

    // Appearance: containers call these on the children they show or hide.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // Whether the view is on screen (between did-appear and will-disappear, or appearing).
    bool isAppearing() const { return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared; }

protected:
    // The children that follow this controller's appearance (a container shows only some).
    virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const { return children_; }
    // Detaches a child without telling it (containers manage their own lists).
    void setParent(const std::shared_ptr<ViewController>& child, const std::shared_ptr<ViewController>& parent);
    std::vector<std::shared_ptr<ViewController>> children_;

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    std::optional<std::string> nibName_;
    std::shared_ptr<View> view_;
    std::optional<std::string> title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;
    bool adjustsInsets_ = true;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    std::weak_ptr<ViewController> parent_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
};

}  // namespace platform
