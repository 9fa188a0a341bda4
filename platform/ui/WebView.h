#pragma once
// Web views (UIWebView), as far as the program uses them: a page given as an HTML string is shown
// as its text, wrapped to the view's width, on the web view's own scroll view, so that a finger's
// drag and the wheel move a page longer than the view. Nothing is fetched and no script runs.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"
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
    // The scroll view that holds the page (the web view's first subview); what a screen adds to the
    // web view itself stays where it is put while the page moves under it.
    const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
    // Room kept clear around the page (its scroll view's inset), for what the screen lays over the
    // web view. A page not yet scrolled starts at the new inset.
    EdgeInsets contentInset() const { return scrollView_->contentInset(); }
    void setContentInset(const EdgeInsets& inset);

    void layoutSubviews() override;

private:
    class Page;
    std::string html_, text_;
    std::optional<std::string> baseURL_;
    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<Page> page_;
};

}  // namespace platform
