#pragma once
// The desktop window's library (libplatform_window: GTK 4 and the libraries it brings), mapped only
// when a program opens a window, so that a headless run, the tests and a server-side use of the
// SDK never load it. The library file is opened with dlopen and hands its entry points over as it
// loads: nothing in it is looked up by name (no dlsym). Main thread only.
#include <functional>
#include <memory>

namespace platform {

class ApplicationDelegate;

namespace WindowLibrary {

struct EntryPoints {
    // Opens the display: false when there is none to open.
    std::function<bool()> initialize;
    // Runs the application with its screen in the window; `didDisplay` is called after each frame.
    std::function<int(int argc, char** argv, std::shared_ptr<ApplicationDelegate> delegate,
                      std::function<void()> didDisplay)>
        run;
};

// Loads the library and opens the display: false when there is no display to open (nothing is
// loaded when the environment names none) or the library cannot be loaded (said in the log).
bool initialize();
// The application in the window (initialize() first, and true).
int run(int argc, char** argv, std::shared_ptr<ApplicationDelegate> delegate, std::function<void()> didDisplay);

// Called by the library as it is loaded.
void install(EntryPoints entryPoints);

}  // namespace WindowLibrary
}  // namespace platform
