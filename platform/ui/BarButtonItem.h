#pragma once
// Bar button items (UIBarButtonItem): an image, a title or a custom view, with an action. The bar
// shows an item through a button made for it once.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace platform {

enum class BarButtonItemStyle { Plain, Bordered, Done };

class BarButtonItem {
public:
    using Action = std::function<void()>;
    // The action runs only while `target` lives.
    static std::shared_ptr<BarButtonItem> withImage(std::shared_ptr<Image> image, BarButtonItemStyle style,
                                                    std::weak_ptr<void> target, Action action);
    static std::shared_ptr<BarButtonItem> withTitle(std::string title, BarButtonItemStyle style,
                                                    std::weak_ptr<void> target, Action action);
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);

    const std::shared_ptr<Image>& image() const { return image_; }
    const std::optional<std::string>& title() const { return title_; }
    BarButtonItemStyle style() const { return style_; }
    const std::shared_ptr<View>& customView() const { return customView_; }
    // The view the bar shows: the custom view, or a button made on first use.
    std::shared_ptr<View> barView(const Color& tint);
    void perform() const;

private:
    std::shared_ptr<Image> image_;
    std::optional<std::string> title_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    std::shared_ptr<View> customView_;
    std::shared_ptr<Button> button_;
    std::weak_ptr<void> target_;
    Action action_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace platform
