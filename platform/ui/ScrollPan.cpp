/*
 * Finds the scroll view a mouse wheel moves by walking up the superview chain, then moves that
 * view's content by a delta clamped between its minimum and maximum content offsets.
 */
#include "platform/ui/ScrollPan.h"

#include <algorithm>

#include "platform/ui/ScrollView.h"

namespace platform {
namespace {

struct OffsetRange {
    Point min, max;
};

OffsetRange offsetRange(const ScrollView& sv) { return {sv.minimumContentOffset(), sv.maximumContentOffset()}; }

}  // namespace

std::shared_ptr<ScrollView> ScrollPan::scrollViewFor(std::shared_ptr<View> view) {
    for (auto v = std::move(view); v; v = v->superview()) {
        auto sv = std::dynamic_pointer_cast<ScrollView>(v);
        if (!sv || !sv->isScrollEnabled() || !sv->isUserInteractionEnabled()) continue;
        OffsetRange r = offsetRange(*sv);
        // A scroll view whose content fits both ways is passed over, so the wheel reaches an outer
        // one that can move.
        if (r.max.x > r.min.x || r.max.y > r.min.y) return sv;
    }
    return nullptr;
}

Point ScrollPan::clampedOffset(const ScrollView& sv, Point offset) {
    OffsetRange r = offsetRange(sv);
    return {std::clamp(offset.x, r.min.x, r.max.x), std::clamp(offset.y, r.min.y, r.max.y)};
}

void ScrollPan::scrollBy(ScrollView& sv, Point delta) {
    Point now = sv.contentOffset();
    Point next = clampedOffset(sv, {now.x + delta.x, now.y + delta.y});
    if (next != now) sv.setContentOffset(next);
}

}  // namespace platform
