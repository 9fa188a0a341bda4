#pragma once
// Lets a person follow the headless program: each time the screen in front changes, a log line
// names it and, when a folder is given, a PNG of the key window is written there
// (NNN-<screen>.png, numbered from 001).
#include <memory>
#include <optional>
#include <string>

#include "platform/Timer.h"
#include "platform/ui/ViewController.h"

class ScreenRecorder {
public:
    // Looks at the key window every `interval` seconds (0: only when check() is called, as the
    // window on the desktop does after each frame it draws).
    static std::shared_ptr<ScreenRecorder> start(std::optional<std::string> snapshotDir, double interval = 0.25);
    ~ScreenRecorder();

    // Compares the screen in front with the last one seen; records it when it changed.
    void check();
    // The screen in front of the key window: the top of its navigation stack or what that presents.
    static std::shared_ptr<platform::ViewController> frontScreen();
    static std::string screenName(const platform::ViewController& vc);

private:
    std::optional<std::string> dir_;
    std::weak_ptr<platform::ViewController> last_;
    std::string lastName_;
    int count_ = 0;
    std::shared_ptr<platform::Timer> timer_;
};
