#pragma once
// Scroll views (UIScrollView): a window onto a larger content whose offset is the bounds origin.
// A screen under a navigation bar gets a top inset the height of the bars.
#include "platform/ui/View.h"

namespace platform {

class ScrollView : public View {
public:
    explicit ScrollView(const Rect& frame = {}) : View(frame) { setClipsToBounds(true); }
    Point contentOffset() const { return bounds().origin; }
    virtual void setContentOffset(Point offset, bool animated = false);
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size s) { contentSize_ = s; }
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& i) { contentInset_ = i; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool e) { scrollEnabled_ = e; }
    // Whether the automatic inset has been given (it is given once, as on the phone).
    bool hasAutomaticInset() const { return automaticInset_; }
    void applyAutomaticTopInset(double top);

private:
    Size contentSize_;
    EdgeInsets contentInset_;
    bool scrollEnabled_ = true;
    bool automaticInset_ = false;
};

}  // namespace platform
