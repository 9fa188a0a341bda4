#pragma once
// Lets a person follow the headless program: each time the screen in front changes, and each time
// an overlay shows a message over it, a log line says so and, when a folder is given, a PNG of the
// key window is written there (NNN-<screen>.png, NNN-<screen>-overlay.png, numbered from 001).
#include <memory>
#include <optional>
#include <string>

#include "platform/NotificationCenter.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"

class ScreenRecorder {
public:
    // Makes the folder when it is missing and checks that pictures can be written in it: none when
    // it can take them, else what is wrong, for the person who named it.
    static std::optional<std::string> prepareFolder(const std::string& dir);
    // Looks at the key window each time a screen has appeared (once the main queue's current turn
    // is over, so that a transition is seen whole), and when check() is called (the window on the
    // desktop calls it after each frame); hears of overlays as they show. Nothing runs while nothing
    // changes.
    static std::shared_ptr<ScreenRecorder> start(std::optional<std::string> snapshotDir);

    // Compares the screen in front with the last one seen; records it when it changed.
    void check();
    // Records the message of an overlay that is showing.
    void recordOverlay(const platform::ProgressHUD& hud);
    // The screen in front of the key window: the top of its navigation stack or what that presents.
    static std::shared_ptr<platform::ViewController> frontScreen();
    static std::string screenName(const platform::ViewController& vc);

private:
    void picture(const std::string& name);

    std::optional<std::string> dir_;
    std::weak_ptr<platform::ViewController> last_;
    std::string lastName_;
    int count_ = 0;
    bool checkPending_ = false;
    std::unique_ptr<platform::ObserverToken> appeared_;
    std::unique_ptr<platform::ObserverToken> overlays_;
};
