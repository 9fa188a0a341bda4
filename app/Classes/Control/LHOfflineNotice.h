#pragma once
// The line every screen of an opened air cleaner shows for as long as what it shows is not the
// device's live state: while the push channel is down (LHLiveFeed), "no_live_updates"; else while
// the device is offline, "notOnlinedev". It sits where the screen's content starts, so that a person
// who missed the passing message still sees why nothing answers, and does not take the last state
// drawn for a live one. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.h"

namespace LHOfflineNotice {

// The notice, hidden, added to `view` at `frame`.
std::shared_ptr<platform::Label> add(const std::shared_ptr<platform::View>& view, const platform::Rect& frame);
// Under a control tab's header band, across the screen.
std::shared_ptr<platform::Label> addUnderHeader(const std::shared_ptr<platform::View>& view);
// The line's words while the screens' state is not live.
std::string notLiveText();
// What the line says now: the words for why the state shown is not the device's live one, or none.
std::optional<std::string> reason();
// Shows the notice, with the words of the moment, while there is a reason and hides it otherwise;
// whether it shows (a screen dims what it shows as well).
bool update(const std::weak_ptr<platform::Label>& notice);
// For a screen's status handler and the live feed: updates the notice each time the device goes
// offline or comes back, and each time the state stops or starts being live.
std::function<void()> follow(std::weak_ptr<platform::Label> notice);

}  // namespace LHOfflineNotice
