#pragma once
// How every control screen sends a command to the open device: the current-device record's guards,
// checked in order, each refusing with its message and nothing sent; then one sensor control
// through the cloud. The screens change nothing by themselves: the device's new state comes back as
// a status push. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"
#include "sdk/API/VLAPI.h"

namespace LHControlCommand {

enum class Guards {
    Online,       // refused while offline ("notOnlinedev")
    OnlineAndOn,  // and then while switched off ("notOnline")
};

// Whether a command may go; a refusal shows its message. While the screens' state is not live
// (LHLiveFeed) every command is refused with the words of the line that says so: a command given on
// a state nobody knows to be true would not be seen to take effect either.
bool passes(Guards guards);

// Sends `value` to the sensor (two digits) of the device. The cloud's refusal because the device is
// offline (it went offline meanwhile: 20004) is first taken as the device's offline word
// (LHLiveFeed::refusedAsOffline), then reaches `failure` like any other error.
void send(const std::optional<std::string>& deviceID, const std::string& sensorID, const std::string& value,
          VLVoidBlock success, VLErrorBlock failure);

// The screens' log blocks: the text on success; on failure the text, with "%@" replaced by the
// error where it has one.
VLVoidBlock logSuccess(std::string text);
VLErrorBlock logFailure(std::string text);
// A command the person gave on `screen` that did not go through: logged as logFailure does, and told
// on that screen, saying which part failed (LHErrorText::describeControl) under `what`, the screen's
// own words for what it could not do where it has them, so that a tap never fails unseen. A failure
// that comes after the screen has left the window is only logged: it is not put over whatever screen
// is in front by then.
VLErrorBlock reportFailure(std::string text, std::weak_ptr<platform::ViewController> screen,
                           std::optional<std::string> what = std::nullopt);
// Whether `screen` is shown: alive, its view loaded, in the window and not hidden.
bool onDisplay(const std::weak_ptr<platform::ViewController>& screen);
// Shows `text` (with the error icon) on `screen` while the screen is on display; after it has gone,
// or left the window, nothing is shown.
void tell(const std::weak_ptr<platform::ViewController>& screen, const std::string& text);

}  // namespace LHControlCommand
