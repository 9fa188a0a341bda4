/*
 * Lets a finger drag the content through a pan recogniser that the view installs on itself at its
 * first hit test. dragChanged moves the bounds origin away from the offset saved when the drag
 * began, and dragEnded clamps the result into range and, with paging, rounds it to whole pages.
 * Every offset change goes through setContentOffset, which sets the bounds origin and then tells
 * the refresh header and the delegate. The header hears of each drag's end before the final offset
 * is worked out, so an inset it changes is taken into account.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/RefreshHeader.h"

namespace platform {

ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() = default;

// The animated flag is ignored. An unchanged offset returns early, so no did-scroll is sent.
void ScrollView::setContentOffset(Point offset, bool) {
    if (offset == contentOffset()) return;
    setBounds({offset, bounds().size});
    notifyDidScroll();
}

void ScrollView::notifyDidScroll() {
    // When no shared_ptr owns the view, the lock fails and neither the header nor the delegate
    // hears of the scroll.
    auto self = std::static_pointer_cast<ScrollView>(weak_from_this().lock());
    if (!self) return;
    if (refreshHeader_) refreshHeader_->scrollViewDidScroll(*this);
    if (auto d = scrollDelegate()) d->scrollViewDidScroll(self);
}

void ScrollView::applyAutomaticTopInset(double top) {
    if (automaticInset_) return;
    automaticInset_ = true;
    // Added to what the view has already (a refreshing header's strip stays on top of the bars).
    double before = contentInset_.top;
    contentInset_.top = before + top;
    // A content that has not been scrolled starts just below the bars.
    if (contentOffset().y == -before) setContentOffset({contentOffset().x, -contentInset_.top});
}

void ScrollView::setRefreshHeader(std::shared_ptr<RefreshHeader> header) {
    if (refreshHeader_) refreshHeader_->removeFromSuperview();
    refreshHeader_ = std::move(header);
    if (!refreshHeader_) return;
    alwaysBounceVertical_ = true;
    insertSubview(refreshHeader_, 0);
    // The header sits kHeight points above the content origin, first among the subviews, and
    // bounce is forced so it can be pulled into view.
    refreshHeader_->setFrame({0, -RefreshHeader::kHeight, bounds().width(), RefreshHeader::kHeight});
    refreshHeader_->setAutoresizingMask(AutoresizingFlexibleWidth);
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// Example: content 375x1000, no insets, bounds 375x667 gives max y 333. Content smaller than the
// bounds gives max equal to min, never below it.
Point ScrollView::maximumContentOffset() const {
    Point min = minimumContentOffset();
    return {std::max(min.x, contentSize_.width + contentInset_.right - bounds().width()),
            std::max(min.y, contentSize_.height + contentInset_.bottom - bounds().height())};
}

bool ScrollView::canScrollHorizontally() const { return maximumContentOffset().x > minimumContentOffset().x; }

bool ScrollView::canScrollVertically() const {
    return alwaysBounceVertical_ || maximumContentOffset().y > minimumContentOffset().y;
}

std::shared_ptr<View> ScrollView::hitTest(Point p) {
    // The recogniser needs this view shared: it is installed on the first touch that comes by.
    installPan();
    return View::hitTest(p);
}

void ScrollView::installPan() {
    if (pan_) return;
    pan_ = std::make_shared<PanGestureRecognizer>();
    pan_->setTakesTouchesFromControls(true);
    // shared_from_this throws unless a shared_ptr owns the view. The closures hold only weak
    // pointers, so the stored recogniser keeps no cycle with the view.
    std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(shared_from_this());
    std::weak_ptr<PanGestureRecognizer> weakPan = pan_;
    pan_->setShouldBegin([weak, weakPan](Point t) {
        auto self = weak.lock();
        auto pan = weakPan.lock();
        if (!self || !pan) return false;
        return self->dragShouldBegin(t, self->convertPointFromView(pan->startLocation(), nullptr));
    });
    pan_->addTarget(weak, [weak](const std::shared_ptr<GestureRecognizer>& r) {
        auto self = weak.lock();
        auto pan = std::static_pointer_cast<PanGestureRecognizer>(r);
        if (!self) return;
        switch (r->state()) {
        case GestureRecognizerState::Began:
        case GestureRecognizerState::Changed: self->dragChanged(pan->translation()); break;
        case GestureRecognizerState::Ended:
        case GestureRecognizerState::Cancelled: self->dragEnded(pan->translation()); break;
        default: break;
        }
    });
    addGestureRecognizer(pan_);
}

bool ScrollView::dragShouldBegin(Point t, Point) {
    if (!scrollEnabled_) return false;
    // The larger axis of the translation picks the direction, and a tie counts as vertical.
    bool horizontal = std::abs(t.x) > std::abs(t.y);
    return horizontal ? canScrollHorizontally() : canScrollVertically();
}

void ScrollView::dragChanged(Point t) {
    auto self = std::static_pointer_cast<ScrollView>(shared_from_this());
    if (!dragging_) {
        dragging_ = true;
        // Each step applies the translation to this saved offset, not to the current one.
        dragStart_ = contentOffset();
        if (auto d = scrollDelegate()) d->scrollViewWillBeginDragging(self);
    }
    Point min = minimumContentOffset(), max = maximumContentOffset();
    Point offset = dragStart_;
    // Horizontal movement is clamped. Example: start x 0 and t.x 50 gives -50, which clamps to min
    // x 0.
    if (canScrollHorizontally()) offset.x = std::clamp(dragStart_.x - t.x, min.x, max.x);
    // Vertically the content follows the finger past its ends, as far as it is pulled.
    if (canScrollVertically()) offset.y = dragStart_.y - t.y;
    setContentOffset(offset);
}

void ScrollView::dragEnded(Point t) {
    if (!dragging_) return;
    // The last translation is applied first, so settling starts from where the finger lifted.
    dragChanged(t);
    dragging_ = false;
    Point min = minimumContentOffset(), max = maximumContentOffset();
    Point now = contentOffset();
    auto settled = [&] {
        // Example: pulled to y -80 with min y 0 gives target 0. With paging and width 375, x 400
        // rounds to page 1, that is x 375.
        Point target{std::clamp(now.x, min.x, max.x), std::clamp(now.y, min.y, max.y)};
        if (pagingEnabled_) {
            double w = bounds().width(), h = bounds().height();
            if (w > 0) target.x = std::clamp(std::round(target.x / w) * w, min.x, max.x);
            // Content that can scroll both ways pages only horizontally.
            if (h > 0 && canScrollVertically() && !canScrollHorizontally()) {
                target.y = std::clamp(std::round(target.y / h) * h, min.y, max.y);
            }
        }
        return target;
    };
    Point target = settled();
    auto self = std::static_pointer_cast<ScrollView>(shared_from_this());
    if (auto d = scrollDelegate()) d->scrollViewDidEndDragging(self, target != now);
    // The header may begin refreshing and change the inset the content settles into.
    if (refreshHeader_) refreshHeader_->scrollViewDidEndDragging(*this);
    // Worked out again, because the header may have changed the inset and the offset.
    min = minimumContentOffset();
    max = maximumContentOffset();
    now = contentOffset();
    target = settled();
    // Content already at rest gets no did-end-decelerating.
    if (target == now) return;
    setContentOffset(target);
    if (auto d = scrollDelegate()) d->scrollViewDidEndDecelerating(self);
}

}  // namespace platform
