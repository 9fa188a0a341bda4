#pragma once
// The process-wide "needs display" mark: set when what the views show may have changed, taken by a
// screen that draws the key window (the desktop window) once per frame. Setting it is cheap, so the
// view model sets it freely; only the first mark after a frame tells the observer. Main thread only.
#include <functional>

namespace platform {

class DisplayMark {
public:
    static void set();
    static bool isSet();
    // The frame has been drawn: marks made until now are served.
    static void clear();
    // Called when the mark goes from clear to set (the screen asks for a frame). None: nobody draws.
    static void setObserver(std::function<void()> observer);
};

}  // namespace platform
