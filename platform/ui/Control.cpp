/*
 * Keeps a control's three state flags, folds them into the ControlState bit mask, and holds a list
 * of weakly held targets, each with an action and an event mask. The touch handlers drive
 * highlighting and send TouchDown, then TouchUpInside, TouchUpOutside or TouchCancel. Each send
 * walks a copy of the list.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace platform {

void Control::setEnabled(bool e) {
    enabled_ = e;
    // Runs even when the value is unchanged.
    stateDidChange();
}

void Control::setSelected(bool s) {
    selected_ = s;
    stateDidChange();
}

void Control::setHighlighted(bool h) {
    highlighted_ = h;
    stateDidChange();
}

unsigned Control::state() const {
    // Normal is 0, so an idle enabled control gives 0, and a highlighted, selected one gives 1 | 4
    // = 5.
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

void Control::addTarget(std::weak_ptr<void> target, Action action, unsigned events) {
    // An empty action or a zero event mask is dropped.
    if (action && events) targets_.push_back({std::move(target), std::move(action), events});
}

void Control::removeTarget(const std::shared_ptr<void>& target, unsigned events) {
    for (auto& t : targets_) {
        // A null target strips the events from every entry; entries left with no events are then
        // erased.
        if (!target || t.target.lock() == target) t.events &= ~events;
    }
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [](const Target& t) { return t.events == 0; }),
                   targets_.end());
}

bool Control::hasActionsForEvents(unsigned events) const {
    return std::any_of(targets_.begin(), targets_.end(), [&](const Target& t) { return t.events & events; });
}

void Control::sendActionsForControlEvents(unsigned events) {
    auto self = std::static_pointer_cast<Control>(shared_from_this());
    auto targets = targets_;  // an action may change the targets
    for (auto& t : targets) {
        if (!(t.events & events)) continue;
        // A dead target's action is skipped, but its entry stays in the list.
        if (t.target.lock()) t.action(self);
    }
}

std::shared_ptr<View> Control::hitTest(Point p) {
    if (!enabled_) return nullptr;
    return View::hitTest(p);
}

void Control::touchesBegan(const Touch&) {
    setHighlighted(true);
    sendActionsForControlEvents(ControlEventTouchDown);
}

void Control::touchesEnded(const Touch& touch) {
    setHighlighted(false);
    // Up inside or outside depends on where the touch ends, in this view's own coordinates.
    bool inside = pointInside(touch.locationInView(this));
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const Touch&) {
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

}  // namespace platform
