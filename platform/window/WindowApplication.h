#pragma once
// Runs the application with its screen in a desktop window: the life cycle of ApplicationMain with
// GLib's main loop as the run loop. Closing the window, SIGINT or SIGTERM end the program: the
// application resigns active, enters the background and terminates, and the call returns 0. SIGCONT
// brings it to the foreground, as in the headless loop.
#include <memory>

#include "platform/Application.h"
#include "platform/window/ScreenWindow.h"

namespace platform::WindowApplication {

// Opens the display (GTK's): false when there is none to open, for example with no DISPLAY.
// The process locale is left as it is, so that the program behaves as it does headless.
bool initialize();

// Main thread; initialize() first. `options.closeRequested` is the application's own.
int run(int argc, char** argv, std::shared_ptr<ApplicationDelegate> delegate, ScreenWindowOptions options);

}  // namespace platform::WindowApplication
