#include "platform/ui/ScrollPan.h"

#include <cmath>

#include "platform/ui/ScrollView.h"

namespace platform {
namespace {

struct OffsetRange {
    Point min, max;
};

OffsetRange offsetRange(const ScrollView& sv) {
    EdgeInsets inset = sv.contentInset();
    Size content = sv.contentSize(), box = sv.bounds().size;
    Point min{-inset.left, -inset.top};
    Point max{std::max(min.x, content.width + inset.right - box.width),
              std::max(min.y, content.height + inset.bottom - box.height)};
    return {min, max};
}

}  // namespace

std::shared_ptr<ScrollView> ScrollPan::scrollViewFor(std::shared_ptr<View> view) {
    for (auto v = std::move(view); v; v = v->superview()) {
        auto sv = std::dynamic_pointer_cast<ScrollView>(v);
        if (!sv || !sv->isScrollEnabled() || !sv->isUserInteractionEnabled()) continue;
        OffsetRange r = offsetRange(*sv);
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

ScrollPan::ScrollPan(std::shared_ptr<ScrollView> scrollView, Point start)
    : scrollView_(scrollView), start_(start), startOffset_(scrollView ? scrollView->contentOffset() : Point{}) {}

bool ScrollPan::moveTo(Point p) {
    auto sv = scrollView_.lock();
    if (!sv) return false;
    double dx = p.x - start_.x, dy = p.y - start_.y;
    bool began = false;
    if (!scrolling_) {
        if (std::hypot(dx, dy) < kSlop) return false;
        scrolling_ = began = true;
    }
    // The content moves with the finger: dragging up shows what lies below.
    Point next = clampedOffset(*sv, {startOffset_.x - dx, startOffset_.y - dy});
    if (next != sv->contentOffset()) sv->setContentOffset(next);
    return began;
}

}  // namespace platform
