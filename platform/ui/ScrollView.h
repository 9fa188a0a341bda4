#pragma once
// Scroll views (UIScrollView): a window onto a larger content whose offset is the bounds origin.
// A finger drags the content (a pan recogniser the view installs on itself); paging settles on
// whole pages when the finger lifts; a delegate hears of scrolling and dragging. A screen under a
// navigation bar gets the height of the bars added to its top inset. Transitions end at once: an animated
// offset change is a plain one, and settling after a drag happens as the finger lifts.
#include <memory>

#include "platform/ui/View.h"

namespace platform {

class ScrollView;
class PanGestureRecognizer;
class RefreshHeader;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // After every change of the offset, whoever made it.
    virtual void scrollViewDidScroll(const std::shared_ptr<ScrollView>&) {}
    virtual void scrollViewWillBeginDragging(const std::shared_ptr<ScrollView>&) {}
    // `decelerate`: the content moves on after the finger lifted (to the page or into range).
    virtual void scrollViewDidEndDragging(const std::shared_ptr<ScrollView>&, bool /*decelerate*/) {}
    virtual void scrollViewDidEndDecelerating(const std::shared_ptr<ScrollView>&) {}
};

class ScrollView : public View {
public:
    explicit ScrollView(const Rect& frame = {});
    ~ScrollView() override;

    Point contentOffset() const { return bounds().origin; }
    virtual void setContentOffset(Point offset, bool animated = false);
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size s) { contentSize_ = s; }
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& i) { contentInset_ = i; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool e) { scrollEnabled_ = e; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool p) { pagingEnabled_ = p; }
    // Whether the content may be pulled past its top and bottom although it fits.
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
    // Indicators are not drawn; the flags are kept for the screens that set them.
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool s) { showsHorizontal_ = s; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool s) { showsVertical_ = s; }
    bool isDragging() const { return dragging_; }

    std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return scrollDelegate_.lock(); }
    void setScrollDelegate(std::weak_ptr<ScrollViewDelegate> d) { scrollDelegate_ = std::move(d); }

    // The pull-to-refresh header above the content; none removes it.
    std::shared_ptr<RefreshHeader> refreshHeader() const { return refreshHeader_; }
    void setRefreshHeader(std::shared_ptr<RefreshHeader> header);

    // Whether the automatic inset has been given (it is given once, as on the phone).
    bool hasAutomaticInset() const { return automaticInset_; }
    void applyAutomaticTopInset(double top);

    // The offsets the content rests between (inclusive).
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    std::shared_ptr<View> hitTest(Point p) override;

protected:
    // The drag, as the pan recogniser reports it; `start` is where the finger went down, in this
    // view's bounds. A subclass may take a drag for itself (a row swipe) and handle the rest.
    virtual bool dragShouldBegin(Point translation, Point start);
    virtual void dragChanged(Point translation);
    virtual void dragEnded(Point translation);
    void notifyDidScroll();

private:
    void installPan();
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    Size contentSize_;
    EdgeInsets contentInset_;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool alwaysBounceVertical_ = false;
    bool showsHorizontal_ = true, showsVertical_ = true;
    bool automaticInset_ = false;
    bool dragging_ = false;
    Point dragStart_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::weak_ptr<ScrollViewDelegate> scrollDelegate_;
    std::shared_ptr<RefreshHeader> refreshHeader_;
};

}  // namespace platform
