#pragma once
// The process-wide "needs display" mark: set when what the views show may have changed, taken by a
// screen that draws the key window (the desktop window) once per frame. Setting it is cheap, so the
// view model sets it freely; only the first mark after a frame tells the observer. Main thread only.
//
// A mark covers the whole screen unless it is made inside a Region: code that knows its changes lie
// within one part of the window (a banner turning its page) opens one around them, and a frame
// whose marks all lie in regions redraws only those.
#include <functional>
#include <optional>

#include "platform/ui/Geometry.h"

namespace platform {

class View;

class DisplayMark {
public:
    static void set();
    static bool isSet();
    // The frame has been drawn: marks made until now are served.
    static void clear();
    // Called when the mark goes from clear to set (the screen asks for a frame). None: nobody draws.
    static void setObserver(std::function<void()> observer);

    // What the marks since the last frame cover, in window points: none for the whole screen.
    static std::optional<Rect> damage();

    // While one is open, marks count for the view's bounds in the window (as they are when it
    // opens) instead of the whole screen. A Task that opens regions is taken to change nothing
    // outside them.
    class Region {
    public:
        explicit Region(const View& view);
        ~Region();
        Region(const Region&) = delete;
        Region& operator=(const Region&) = delete;

    private:
        std::optional<Rect> outer_;
    };

    // A main-queue task while it runs (the window's loop opens one around each): it may change
    // views through setters that do not mark, so at its end it marks what it may have changed: the
    // regions it opened, or else the whole screen.
    class Task {
    public:
        Task();
        ~Task();
        Task(const Task&) = delete;
        Task& operator=(const Task&) = delete;

    private:
        bool outerRunning_ = false;
        std::optional<Rect> outerRegions_;
    };
};

}  // namespace platform
