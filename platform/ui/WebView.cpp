#include "platform/ui/WebView.h"

#include <algorithm>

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
    const EdgeInsets& in = contentInset_;
    Rect page{b.minX() + in.left + kMargin, b.minY() + in.top + kMargin,
              std::max(0.0, b.width() - in.left - in.right - 2 * kMargin),
              std::max(0.0, b.height() - in.top - in.bottom - 2 * kMargin)};
    TextLayout::drawFromTop(cr, text_, font_, Color::blackColor(), page, TextAlignment::Left);
}

}  // namespace platform
