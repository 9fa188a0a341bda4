#pragma once
// Pull-to-refresh header (the list header of MJRefresh's normal style): a strip above a scroll
// view's content that reads "pull down", "release" or "refreshing". Pulling the content down past
// the strip's height and letting go begins refreshing; so does beginRefreshing(). While refreshing
// the strip stays in sight and the refreshing block runs once, on the main queue, after the call
// that began it; endRefreshing() hides the strip again. Main thread only.
#include <functional>
#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace platform {

class ScrollView;

class RefreshHeader : public View {
public:
    enum class State { Idle, Pulling, Refreshing };
    static constexpr double kHeight = 54;

    static std::shared_ptr<RefreshHeader> headerWithRefreshingBlock(std::function<void()> block);
    explicit RefreshHeader(std::function<void()> block);

    // Nothing when already refreshing; the block does not run twice for one refresh.
    void beginRefreshing();
    void endRefreshing();
    bool isRefreshing() const { return state_ == State::Refreshing; }
    State state() const { return state_; }
    const std::shared_ptr<Label>& stateLabel() const { return label_; }

    // Told by the scroll view that holds it.
    void scrollViewDidScroll(ScrollView& scrollView);
    void scrollViewDidEndDragging(ScrollView& scrollView);

    void layoutSubviews() override;

private:
    ScrollView* scrollView() const;
    void setState(State state);

    std::function<void()> block_;
    State state_ = State::Idle;
    std::shared_ptr<Label> label_;
    // How far the inset was raised for the refresh, to lower it by as much.
    double insetAdded_ = 0;
};

}  // namespace platform
