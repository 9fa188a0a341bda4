#pragma once
// The wheel of a mouse over a scroll view: the content moves by the wheel's points, kept within its
// edges. (A finger's drag is the scroll view's own pan recogniser, see ScrollView.)
#include <memory>

#include "platform/ui/Geometry.h"

namespace platform {

class ScrollView;
class View;

class ScrollPan {
public:
    // The scroll view the wheel over `view` moves: the nearest one holding `view` (or
    // `view` itself) that is enabled and whose content is larger than it. None: nothing scrolls.
    static std::shared_ptr<ScrollView> scrollViewFor(std::shared_ptr<View> view);
    // The content offset nearest to `offset` that keeps the content within the scroll view's edges
    // and insets.
    static Point clampedOffset(const ScrollView& scrollView, Point offset);
    // Moves the content by `delta` points (positive: towards the end), within its edges.
    static void scrollBy(ScrollView& scrollView, Point delta);
};

}  // namespace platform
