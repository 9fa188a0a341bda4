#pragma once
// Real input for a window under test: xdotool sends the events through the X server's test
// extension, so they reach the window as a person's mouse and keyboard would. Positions are in the
// screen's points; `origin` is where the screen's top left sits in the X window, in pixels.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "tests/window/support/Picture.h"

namespace windowtest {

class XInput {
public:
    // `whileWaiting` runs while xdotool runs: a test whose process owns the window pumps its loop
    // there (xdotool types a character missing from the keymap by remapping a key for a moment, so
    // the window must read the event while the mapping holds).
    XInput(std::string display, unsigned long window, Offset origin, double scale, std::function<void()> whileWaiting);

    void click(platform::Point p);
    // Presses at `from`, moves to `to` in `steps` moves, releases.
    void drag(platform::Point from, platform::Point to, int steps = 8);
    // Holds the button down at `p` for `seconds`.
    void hold(platform::Point p, double seconds);
    // Turns the wheel over `p`: positive notches scroll down.
    void wheel(platform::Point p, int notches);
    void type(const std::string& text);
    // Key names as xdotool knows them: "BackSpace", "Return", "Tab", "shift+Tab", "ctrl+v".
    void keys(const std::vector<std::string>& names);
    // Unmaps the window, or maps it again, as a window manager does to minimise and restore it.
    void setMapped(bool mapped);

private:
    std::vector<std::string> moveTo(platform::Point p) const;
    void run(std::vector<std::string> args);

    std::string display_;
    unsigned long window_;
    Offset origin_;
    double scale_;
    std::function<void()> whileWaiting_;
};

}  // namespace windowtest
