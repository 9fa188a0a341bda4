#include "platform/ui/ScrollView.h"

namespace platform {

void ScrollView::setContentOffset(Point offset, bool) { setBounds({offset, bounds().size}); }

void ScrollView::applyAutomaticTopInset(double top) {
    if (automaticInset_) return;
    automaticInset_ = true;
    double before = contentInset_.top;
    contentInset_.top = top;
    // A content that has not been scrolled starts just below the bars.
    if (contentOffset().y == -before) setContentOffset({contentOffset().x, -top});
}

}  // namespace platform
