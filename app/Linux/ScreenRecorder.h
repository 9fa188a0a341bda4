#pragma once
// Lets a person follow the headless program: each time the screen in front changes, a log line
// names it and, when a folder is given, a PNG of the key window is written there
// (NNN-<screen>.png, numbered from 001).
#include <memory>
#include <optional>
#include <string>

#include "platform/NotificationCenter.h"
#include "platform/ui/ViewController.h"

class ScreenRecorder {
public:
    // Looks at the key window each time a screen has appeared (once the main queue's current turn
    // is over, so that a transition is seen whole); nothing runs while no screen changes.
    static std::shared_ptr<ScreenRecorder> start(std::optional<std::string> snapshotDir);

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
    bool checkPending_ = false;
    std::unique_ptr<platform::ObserverToken> appeared_;
};
