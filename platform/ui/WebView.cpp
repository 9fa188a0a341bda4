#include "platform/ui/WebView.h"

#include <algorithm>

#include "platform/ui/HTMLText.h"
#include "platform/ui/TextLayout.h"

namespace platform {
namespace {

constexpr double kMargin = 8;

}  // namespace

// The page's text, drawn from the top of the content wrapped at its width, with a margin all round.
class WebView::Page : public View {
public:
    Page() { setBackgroundColor(Color::whiteColor()); }
    void setText(std::string text) {
        text_ = std::move(text);
        setNeedsDisplay();
    }
    // The height the text takes at `width`, margins included.
    double heightForWidth(double width) const {
        return font_.sizeOfText(text_, std::max(1.0, width - 2 * kMargin)).height + 2 * kMargin;
    }
    void drawContent(cairo_t* cr) const override {
        Rect b = bounds();
        Rect page{b.minX() + kMargin, b.minY() + kMargin, std::max(0.0, b.width() - 2 * kMargin),
                  std::max(0.0, b.height() - 2 * kMargin)};
        TextLayout::drawFromTop(cr, text_, font_, Color::blackColor(), page, TextAlignment::Left);
    }

private:
    std::string text_;
    Font font_ = Font::systemFontOfSize(16);
};

WebView::WebView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::whiteColor());
    scrollView_ = std::make_shared<ScrollView>(bounds());
    scrollView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    page_ = std::make_shared<Page>();
    scrollView_->addSubview(page_);
    addSubview(scrollView_);
}

void WebView::loadHTMLString(const std::string& html, std::optional<std::string> baseURL) {
    html_ = html;
    baseURL_ = std::move(baseURL);
    text_ = HTMLText::textContent(html);
    page_->setText(text_);
    setNeedsLayout();
}

void WebView::setContentInset(const EdgeInsets& inset) {
    auto& sv = *scrollView_;
    bool unscrolled = sv.contentOffset() == sv.minimumContentOffset();
    sv.setContentInset(inset);
    if (unscrolled) sv.setContentOffset(sv.minimumContentOffset());
    setNeedsLayout();
}

void WebView::layoutSubviews() {
    scrollView_->setFrame(bounds());
    const EdgeInsets in = scrollView_->contentInset();
    double width = std::max(0.0, bounds().width() - in.left - in.right);
    // At least the visible height, so that the page's white reaches the bottom of a short page.
    double height = std::max(page_->heightForWidth(width), bounds().height() - in.top - in.bottom);
    page_->setFrame({0, 0, width, height});
    scrollView_->setContentSize({width, height});
    // A narrower view (or a longer inset) leaves the offset within the new edges; a finger's pull
    // past an end is the drag's to settle.
    if (scrollView_->isDragging()) return;
    Point min = scrollView_->minimumContentOffset(), max = scrollView_->maximumContentOffset();
    Point now = scrollView_->contentOffset();
    Point kept{std::clamp(now.x, min.x, max.x), std::clamp(now.y, min.y, max.y)};
    if (kept != now) scrollView_->setContentOffset(kept);
}

}  // namespace platform
