#pragma once
// A finger dragging a scroll view's content, and the wheel of a mouse over it. A drag becomes a
// scroll once the finger has moved past a small slop: the scroll view then takes the touch over
// from the view it started on (a button under the finger is not pressed) and the content follows
// the finger, kept within its edges. There is no momentum: the content stops where the finger lifts.
#include <memory>

#include "platform/ui/Geometry.h"

namespace platform {

class ScrollView;
class View;

class ScrollPan {
public:
    // Points the finger may move before a press becomes a scroll.
    static constexpr double kSlop = 10;

    // The scroll view a drag or the wheel over `view` moves: the nearest one holding `view` (or
    // `view` itself) that is enabled and whose content is larger than it. None: nothing scrolls.
    static std::shared_ptr<ScrollView> scrollViewFor(std::shared_ptr<View> view);
    // The content offset nearest to `offset` that keeps the content within the scroll view's edges
    // and insets.
    static Point clampedOffset(const ScrollView& scrollView, Point offset);
    // Moves the content by `delta` points (positive: towards the end), within its edges.
    static void scrollBy(ScrollView& scrollView, Point delta);

    // A drag that began at `start` (window coordinates) over `scrollView`.
    ScrollPan(std::shared_ptr<ScrollView> scrollView, Point start);
    // The finger is now at `p`. Returns true once, when the drag first passes the slop and becomes
    // a scroll (the caller then cancels the touch for the views under it).
    bool moveTo(Point p);
    bool isScrolling() const { return scrolling_; }

private:
    std::weak_ptr<ScrollView> scrollView_;
    Point start_, startOffset_;
    bool scrolling_ = false;
};

}  // namespace platform
