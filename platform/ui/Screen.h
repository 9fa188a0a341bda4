#pragma once
// The phone's screen (UIScreen): 375 x 667 points at two pixels per point.
#include "platform/ui/Geometry.h"

namespace platform {

class Screen {
public:
    static const Screen& mainScreen() {
        static const Screen screen;
        return screen;
    }
    Rect bounds() const { return {0, 0, 375, 667}; }
    double scale() const { return 2.0; }
    // The status bar across the top, above the navigation bar.
    static constexpr double kStatusBarHeight = 20;

    // Whether what the screen shows can be seen: not while the desktop window is minimised or
    // unmapped. Headless it always can (pictures may be taken at any time). A change is posted as
    // kVisibilityDidChangeNotification (object none) on the main thread.
    static bool isVisible();
    static void setVisible(bool visible);
    static constexpr const char* kVisibilityDidChangeNotification = "PlatformScreenVisibilityDidChange";
};

}  // namespace platform
