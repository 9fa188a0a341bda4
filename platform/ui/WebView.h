#pragma once
// Web views (UIWebView), as far as the program uses them: a page given as an HTML string is shown
// as its text, wrapped to the view's width. Nothing is fetched and no script runs.
#include <optional>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace platform {

class WebView : public View {
public:
    explicit WebView(const Rect& frame = {});
    // `baseURL` is where relative addresses of the page would be resolved; it is kept, not used.
    void loadHTMLString(const std::string& html, std::optional<std::string> baseURL);
    const std::string& html() const { return html_; }
    const std::optional<std::string>& baseURL() const { return baseURL_; }
    // The text the page shows.
    const std::string& text() const { return text_; }
    // Room kept clear around the page (the inset of the page's scroll view on the phone), for
    // what the screen lays over the web view.
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset) { contentInset_ = inset; }

    void drawContent(cairo_t* cr) const override;

private:
    std::string html_, text_;
    std::optional<std::string> baseURL_;
    Font font_ = Font::systemFontOfSize(16);
    EdgeInsets contentInset_;
};

}  // namespace platform
