/*
 * Runs xdotool in a child process, with DISPLAY set to the test's server, for each gesture as one
 * command chain. moveTo turns a point of the screen into a mousemove relative to the window, and
 * click, drag, hold and wheel add their button actions after it. run blocks until xdotool exits,
 * calling whileWaiting_ between polls, and throws once 30 seconds have passed.
 */
#include "tests/window/support/XInput.h"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "tests/support/TestSupport.h"

namespace windowtest {

XInput::XInput(std::string display, unsigned long window, Offset origin, double scale,
               std::function<void()> whileWaiting)
    : display_(std::move(display)),
      window_(window),
      origin_(origin),
      scale_(scale),
      whileWaiting_(std::move(whileWaiting)) {}

std::vector<std::string> XInput::moveTo(platform::Point p) const {
    // Pixels are the point times scale_, rounded, plus the origin: with scale 2 and origin (0,
    // 40), the point (10.3, 20) becomes (21, 80).
    auto px = [&](double v, int o) { return std::to_string(o + static_cast<int>(std::lround(v * scale_))); };
    return {"mousemove", "--window", std::to_string(window_), px(p.x, origin_.x), px(p.y, origin_.y)};
}

void XInput::run(std::vector<std::string> args) {
    args.insert(args.begin(), VELMORA_XDOTOOL);
    testsupport::ChildProcess xdotool(args, "", {{"DISPLAY", display_}});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (xdotool.running()) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("xdotool did not finish");
        // whileWaiting_ takes the place of the sleep, so it must return soon for the deadline to
        // be checked.
        if (whileWaiting_) {
            whileWaiting_();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

void XInput::setMapped(bool mapped) { run({mapped ? "windowmap" : "windowunmap", std::to_string(window_)}); }

void XInput::click(platform::Point p) {
    auto args = moveTo(p);
    args.insert(args.end(), {"click", "1"});
    run(args);
}

void XInput::drag(platform::Point from, platform::Point to, int steps) {
    auto args = moveTo(from);
    args.insert(args.end(), {"mousedown", "1"});
    for (int i = 1; i <= steps; ++i) {
        // Steps land at i/steps of the way, the last on `to` itself: 8 steps from (0, 0) to (80,
        // 0) move to x = 10, 20, ... 80, each after a 20 ms pause. With steps of zero or fewer,
        // the button goes down and up at `from`.
        double t = static_cast<double>(i) / steps;
        auto move = moveTo({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        args.insert(args.end(), {"sleep", "0.02"});
        args.insert(args.end(), move.begin(), move.end());
    }
    args.insert(args.end(), {"mouseup", "1"});
    run(args);
}

void XInput::hold(platform::Point p, double seconds) {
    auto args = moveTo(p);
    // std::to_string writes six decimals, so 0.5 seconds reaches xdotool as "0.500000".
    args.insert(args.end(), {"mousedown", "1", "sleep", std::to_string(seconds), "mouseup", "1"});
    run(args);
}

void XInput::wheel(platform::Point p, int notches) {
    auto args = moveTo(p);
    // Buttons 4 and 5 are the wheel's notches up and down.
    args.insert(args.end(),
                {"click", "--repeat", std::to_string(std::abs(notches)), "--delay", "30", notches > 0 ? "5" : "4"});
    run(args);
}

// "--" ends xdotool's options, so text starting with '-' is typed as it is. type and keys name no
// window; their keys go wherever the keyboard focus is.
void XInput::type(const std::string& text) { run({"type", "--delay", "15", "--", text}); }

void XInput::keys(const std::vector<std::string>& names) {
    std::vector<std::string> args = {"key", "--delay", "30"};
    args.insert(args.end(), names.begin(), names.end());
    run(args);
}

}  // namespace windowtest
