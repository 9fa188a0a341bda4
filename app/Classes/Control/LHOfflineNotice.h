#pragma once
// The line every screen of an opened air cleaner shows for as long as the device is offline: the
// "notOnlinedev" text where the screen's content starts, so that a person who missed the passing
// message still sees why nothing answers, and does not take the last state drawn for a live one.
// Main thread only.
#include <functional>
#include <memory>

#include "platform/ui/Label.h"

namespace LHOfflineNotice {

// The notice, hidden, added to `view` at `frame`.
std::shared_ptr<platform::Label> add(const std::shared_ptr<platform::View>& view, const platform::Rect& frame);
// Under a control tab's header band, across the screen.
std::shared_ptr<platform::Label> addUnderHeader(const std::shared_ptr<platform::View>& view);
// Shows the notice while the current device is offline and hides it while online; whether it shows.
bool update(const std::weak_ptr<platform::Label>& notice);
// For a screen's status handler: updates the notice each time the device goes offline or comes back.
std::function<void(bool online)> follow(std::weak_ptr<platform::Label> notice);

}  // namespace LHOfflineNotice
