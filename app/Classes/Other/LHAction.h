#pragma once
// A control action that calls a screen's method while the screen lives (target-action with a weak
// target, as the phone holds it).
#include <memory>

#include "platform/ui/Control.h"

namespace LH {

template <class T>
platform::Control::Action action(std::weak_ptr<T> target, void (T::*method)()) {
    return [target = std::move(target), method](const std::shared_ptr<platform::Control>&) {
        if (auto self = target.lock()) ((*self).*method)();
    };
}

// Adds the action for a tap (touch up inside) with the screen as the weak target.
template <class T>
void onTap(const std::shared_ptr<platform::Control>& control, const std::shared_ptr<T>& target, void (T::*method)()) {
    control->addTarget(target, action(std::weak_ptr<T>(target), method), platform::ControlEventTouchUpInside);
}

}  // namespace LH
