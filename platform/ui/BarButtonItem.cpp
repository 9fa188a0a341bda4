/*
 * Makes bar items through three factories and builds the bar's button for an item lazily, once. A
 * tap goes from that button through perform to the action, which runs only while the weak target
 * still locks. Custom-view items get no button, and their empty target and action mean perform
 * does nothing.
 */
#include "platform/ui/BarButtonItem.h"

namespace platform {

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(std::shared_ptr<Image> image, BarButtonItemStyle style,
                                                        std::weak_ptr<void> target, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->image_ = std::move(image);
    item->style_ = style;
    item->target_ = std::move(target);
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, BarButtonItemStyle style,
                                                        std::weak_ptr<void> target, Action action) {
    // A title item is an image item with a null image plus the title.
    auto item = withImage(nullptr, style, std::move(target), std::move(action));
    item->title_ = std::move(title);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView_ = std::move(view);
    return item;
}

void BarButtonItem::perform() const {
    // The target is checked on every tap. An empty weak_ptr never locks, so an item made with no
    // target never acts.
    if (action_ && target_.lock()) action_();
}

std::shared_ptr<View> BarButtonItem::barView(const Color& tint) {
    if (customView_) return customView_;
    if (!button_) {
        button_ = std::make_shared<Button>();
        button_->setImage(image_, ControlStateNormal);
        button_->setTitle(title_, ControlStateNormal);
        // The button lives as long as the item; `alive_` stands for the item as its target.
        const BarButtonItem* self = this;
        button_->addTarget(
            alive_, [self](const std::shared_ptr<Control>&) { self->perform(); }, ControlEventTouchUpInside);
        // The frame is the content width plus 10, at least 44. A title 20 wide gives 44; one 60
        // wide gives 70.
        Size s = button_->sizeThatFits({});
        button_->setFrame({0, 0, std::max(s.width + 10, 44.0), 44});
    }
    // The tint is applied on every call, so the bar can recolour a button it already has.
    button_->setTitleColor(tint, ControlStateNormal);
    return button_;
}

}  // namespace platform
