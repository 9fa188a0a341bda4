#include "platform/ui/WebView.h"

#include "platform/ui/HTMLText.h"
#include "platform/ui/TextLayout.h"

namespace platform {
namespace {

constexpr double kMargin = 8;

}  // namespace

WebView::WebView(const Rect& frame) : View(frame) { setBackgroundColor(Color::whiteColor()); }

void WebView::loadHTMLString(const std::string& html, std::optional<std::string> baseURL) {
    html_ = html;
    baseURL_ = std::move(baseURL);
    text_ = HTMLText::textContent(html);
}

void WebView::drawContent(cairo_t* cr) const {
    Rect b = bounds();
    Rect page{b.minX() + kMargin, b.minY() + kMargin, b.width() - 2 * kMargin, b.height() - 2 * kMargin};
    TextLayout::drawFromTop(cr, text_, font_, Color::blackColor(), page, TextAlignment::Left);
}

}  // namespace platform
