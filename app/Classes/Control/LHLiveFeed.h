#pragma once
// Whether what the screens of the open device show is the device's live state. The screens draw
// what the push channel last brought; while the channel is down nothing tells them otherwise, so a
// screen would go on showing a device on and online that the cloud (and the device list) already
// knows to be out of reach. The feed watches the channel while such a screen is on display: once
// the channel has been down past its first reconnect attempts, the screens say their state is not
// live and refuse commands with those words; when it is back, the feed asks the device for its
// whole status, and the state is live again with the first status record or online word of the
// device, or with the cloud's refusal of a command because the device is offline (which also puts
// the screens into their offline state). That refusal is the cloud's word, not the device's: the
// cloud learns of a device back on the broker a moment after the device is there, and the device
// said so before the phone could hear it, so for a while the feed asks again now and then until
// the device itself is heard. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace LHLiveFeed {

// How long the channel may be down before the screens stop passing their state as live: it tries
// again every second, and a broker that restarts or a link that blips is back within this.
inline constexpr double kGraceSeconds = 3;
// How often the feed looks at the channel while a screen of the open device is on display.
inline constexpr double kLookSeconds = 0.5;
// How long after a status query without an answer the feed asks again while it waits for one.
inline constexpr double kAskAgainSeconds = 5;
// How long after the cloud refused a command because the device is offline the feed goes on asking.
inline constexpr double kRecheckSeconds = 60;

// A screen of the open device has come into view: the feed watches the channel while `screen` is
// on display (until another screen follows it, or it leaves), and calls `redraw` whenever whether
// the state is live changes, and when a refused command puts the device offline.
void follow(std::weak_ptr<platform::ViewController> screen, std::function<void()> redraw);

// Whether the screens' state is live; always while no screen of the open device is followed.
bool isLive();

// A status record or online word of the open device has arrived.
void heard();

// The cloud refused a command to `deviceID` because the device is offline: for the open device this
// is its offline word (the record, the list's memory of it, the followed screen's redraw), unless
// the device has said a word since the command was sent (`sentAt`, LHOnlineRecord::now() then),
// which is newer than the cloud's answer.
void refusedAsOffline(const std::string& deviceID, unsigned long sentAt);

}  // namespace LHLiveFeed
