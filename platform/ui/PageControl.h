#pragma once
// The standard page control (UIPageControl): a row of dots, centred, the current page's dot in its
// own tint. A tap beside the current dot moves one page that way and sends value-changed.
#include "platform/ui/Control.h"

namespace platform {

class PageControl : public Control {
public:
    static constexpr double kDotDiameter = 7;
    static constexpr double kDotPitch = 16;
    static constexpr double kHeight = 37;

    explicit PageControl(const Rect& frame = {});

    long numberOfPages() const { return pages_; }
    void setNumberOfPages(long pages);
    long currentPage() const { return current_; }
    // Kept within the pages.
    void setCurrentPage(long page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool h) { hidesForSinglePage_ = h; }
    const Color& pageIndicatorTintColor() const { return tint_; }
    void setPageIndicatorTintColor(const Color& c) { tint_ = c; }
    const Color& currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(const Color& c) { currentTint_ = c; }

    Size sizeForNumberOfPages(long pages) const;
    Size sizeThatFits(Size size) const override;
    // The centre of the dot of `page`, in bounds coordinates.
    Point dotCenter(long page) const;

    void touchesEnded(const Touch& touch) override;
    void drawContent(cairo_t* cr) const override;

private:
    long pages_ = 0, current_ = 0;
    bool hidesForSinglePage_ = false;
    Color tint_ = Color::whiteColor().withAlpha(0.35);
    Color currentTint_ = Color::whiteColor();
};

}  // namespace platform
