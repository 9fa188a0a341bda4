#pragma once
// The phone's screen on the desktop: a GTK 4 window that shows the key window's view tree, drawn by
// the same path as the pictures (Snapshot::draw), and turns a person's input into the platform's
// own events. A press, moves and release of the primary button are one finger (Window::touchDown,
// touchMoved, touchUp: hit testing, controls, gestures, long press and drag scrolling are the view
// model's); the wheel scrolls what is under the pointer; keys, pasting and the input method go to
// the field being edited through Keyboard. It redraws once per frame when the display mark is set:
// only the marked part when the marks lie in regions (DisplayMark::Region). While the window is
// minimised or unmapped, Screen::isVisible() is false.
// Main thread only; needs GTK initialised (see WindowApplication).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"

typedef struct _GtkWidget GtkWidget;

namespace platform {

struct ScreenWindowOptions {
    // The window's title; empty: the main bundle's display name.
    std::string title;
    // Pixels per point: 1 or 2; 0: the setting (scaleSetting()).
    double scale = 0;
    // A person asked to close the window (the owner decides; the window stays until destroyed).
    std::function<void()> closeRequested;
    // Called after each frame is drawn, while the frame's marks are still being served: what it
    // does to the views is not drawn again for it.
    std::function<void()> didDisplay;
};

class ScreenWindow {
public:
    explicit ScreenWindow(ScreenWindowOptions options);
    ~ScreenWindow();
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;

    // The scale a person chose: <prefix>_WINDOW_SCALE in the environment (ProgramIdentity), else
    // the main bundle's Info key WindowScale, else 1. A value other than 1 or 2 is reported in the
    // log and taken as 1.
    static double scaleSetting();

    // Shows the window.
    void present();
    double scale() const;
    // The GTK window (tests find it by it).
    GtkWidget* gtkWindow() const;
    // The number of frames drawn so far.
    long framesDrawn() const;
    // The pixels the last frame drew, when it drew only a part of the screen (none: all of it).
    std::optional<Rect> lastFramePixels() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
