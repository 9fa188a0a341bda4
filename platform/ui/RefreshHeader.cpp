/*
 * Moves a strip through idle, pulling and refreshing states as its scroll view is dragged and
 * released, and keeps the label text in step through setState. Beginning a refresh raises the
 * scroll view's top inset by the strip height and scrolls the strip into sight, then queues the
 * block; ending lowers the inset by the same recorded amount. The header must be a direct subview
 * of a ScrollView for the inset work; otherwise only the state and the text change.
 */
#include "platform/ui/RefreshHeader.h"

#include "platform/Locale.h"
#include "platform/Queue.h"
#include "platform/ui/ScrollView.h"

namespace platform {
namespace {

// The text is picked on each call from the locale preference; the final empty string is reached
// only for a value outside the enum.
const char* stateText(RefreshHeader::State state) {
    bool zh = Locale::prefersChinese();
    switch (state) {
    case RefreshHeader::State::Idle: return zh ? "下拉可以刷新" : "Pull down to refresh";
    case RefreshHeader::State::Pulling: return zh ? "松开立即刷新" : "Release to refresh";
    case RefreshHeader::State::Refreshing: return zh ? "正在刷新…" : "Refreshing…";
    }
    return "";
}

}  // namespace

std::shared_ptr<RefreshHeader> RefreshHeader::headerWithRefreshingBlock(std::function<void()> block) {
    return std::make_shared<RefreshHeader>(std::move(block));
}

RefreshHeader::RefreshHeader(std::function<void()> block)
    : View(Rect{0, -kHeight, 320, kHeight}), block_(std::move(block)) {
    label_ = std::make_shared<Label>();
    label_->setFont(Font::boldSystemFontOfSize(14));
    label_->setTextColor(Color(90 / 255.0, 90 / 255.0, 90 / 255.0));
    label_->setTextAlignment(TextAlignment::Center);
    label_->setText(stateText(state_));
    addSubview(label_);
}

// Null when the superview is not a ScrollView; the callers then skip the inset and offset changes.
ScrollView* RefreshHeader::scrollView() const { return dynamic_cast<ScrollView*>(superview().get()); }

void RefreshHeader::layoutSubviews() { label_->setFrame({0, 0, bounds().width(), bounds().height()}); }

void RefreshHeader::setState(State state) {
    state_ = state;
    label_->setText(stateText(state));
}

void RefreshHeader::beginRefreshing() {
    if (state_ == State::Refreshing) return;
    setState(State::Refreshing);
    if (auto* scroll = scrollView()) {
        auto inset = scroll->contentInset();
        // Example: a top inset of 64 becomes 118 and the offset y becomes -118, which holds the
        // whole strip in sight; insetAdded_ remembers the 54 for endRefreshing.
        insetAdded_ = kHeight;
        inset.top += insetAdded_;
        scroll->setContentInset(inset);
        scroll->setContentOffset({scroll->contentOffset().x, -inset.top});
    }
    // As the list header does: the block runs once the strip is in sight, after this call.
    std::weak_ptr<RefreshHeader> weak = std::static_pointer_cast<RefreshHeader>(shared_from_this());
    // The block runs only if the header still exists and is still refreshing when the task runs,
    // so endRefreshing in the same main-queue turn keeps it from running.
    Queue::main()->async([weak] {
        auto self = weak.lock();
        if (self && self->state_ == State::Refreshing && self->block_) self->block_();
    });
}

void RefreshHeader::endRefreshing() {
    if (state_ != State::Refreshing) return;
    setState(State::Idle);
    auto* scroll = scrollView();
    if (!scroll) return;
    auto inset = scroll->contentInset();
    inset.top -= insetAdded_;
    insetAdded_ = 0;
    scroll->setContentInset(inset);
    // The offset is pulled back only when no finger holds the content and it sits above the new
    // resting point, e.g. offset -118 against a restored inset of 64 becomes -64.
    if (!scroll->isDragging() && scroll->contentOffset().y < -inset.top) {
        scroll->setContentOffset({scroll->contentOffset().x, -inset.top});
    }
}

void RefreshHeader::scrollViewDidScroll(ScrollView& scroll) {
    // Scrolling that is not a drag, such as deceleration, leaves the state as it is.
    if (state_ == State::Refreshing || !scroll.isDragging()) return;
    // Example: inset 64 and offset -120 give a pull of 56, which reaches kHeight 54, so the state
    // becomes Pulling; an offset of -100 gives 36, so it is Idle.
    double pulled = -(scroll.contentOffset().y + scroll.contentInset().top);
    State next = pulled >= kHeight ? State::Pulling : State::Idle;
    if (next != state_) setState(next);
}

void RefreshHeader::scrollViewDidEndDragging(ScrollView&) {
    // Letting go in Idle does nothing; only a release past the threshold begins a refresh.
    if (state_ == State::Pulling) beginRefreshing();
}

}  // namespace platform
