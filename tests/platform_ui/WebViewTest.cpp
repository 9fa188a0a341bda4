#include <gtest/gtest.h>

#include "platform/ui/HTMLText.h"
#include "platform/ui/WebView.h"
#include "tests/support/ScreenHarness.h"

namespace {

struct Case {
    const char* name;
    std::string html, text;
};

TEST(HTMLTextTest, ShowsWhatABrowserShowsAsText) {
    const std::vector<Case> cases = {
        {"tags and blocks", "<html><body><h1>User agreement</h1><p>First  line\n of <b>terms</b>.</p><p>Second</p>",
         "User agreement\nFirst line of terms.\nSecond"},
        {"line breaks", "a<br>b<br/>c", "a\nb\nc"},
        {"entities", "&amp; &lt;tag&gt; &quot;q&quot; &#20320;&#x597D; &apos;", "& <tag> \"q\" 你好 '"},
        {"unknown and bare ampersands stay", "AT&T &copy; &amp", "AT&T &copy; &amp"},
        {"numbers that are no character", "&#0;&#xD800;&#99999999999999999999;", "\uFFFD\uFFFD\uFFFD"},
        {"hidden contents",
         "<head><title>T</title><style>p{color:red}</style></head><script>alert('<p>x</p>')</script>ok", "ok"},
        {"comments", "a<!-- <p>no</p> -->b<!-- open", "ab"},
        {"attributes with >", "<a href=\"x>y\" title='>'>link</a>", "link"},
        {"a less-than that opens no tag", "1 < 2 and 3 <= 4", "1 < 2 and 3 <= 4"},
        {"a tag cut off at the end", "text<p class=\"x", "text"},
        {"a script never closed", "shown<script>hidden", "shown"},
        {"bytes that are not UTF-8", std::string("a\xff") + "b", "a\uFFFDb"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::HTMLText::textContent(c.html), c.text) << c.name;
    }
}

class WebViewTest : public testsupport::ScreenHarness {};

TEST_F(WebViewTest, APageLoadedFromAStringShowsItsTextAndKeepsItsBase) {
    auto screen = std::make_shared<platform::ViewController>();
    auto web = std::make_shared<platform::WebView>(platform::Rect{0, 0, 375, 667});
    screen->setView(web);
    web->loadHTMLString("<p>用户协议</p><p>Terms &amp; conditions</p>", "/bundle/");
    show(screen);
    EXPECT_EQ(web->baseURL(), "/bundle/");
    EXPECT_EQ(web->html(), "<p>用户协议</p><p>Terms &amp; conditions</p>");
    EXPECT_TRUE(showsText("用户协议\nTerms & conditions"));
    // The text is drawn from the top left, in black on white.
    auto shot = snapshot("web-view");
    ASSERT_TRUE(shot);
    bool inked = false;
    for (double y = 8; y < 40 && !inked; y += 1) {
        for (double x = 8; x < 100 && !inked; x += 1) {
            auto c = shot->colorAt({x, y});
            inked = c && c->red() < 0.5;
        }
    }
    EXPECT_TRUE(inked);
    EXPECT_NEAR(shot->colorAt({300, 600})->red(), 1.0, 0.01);
}

TEST_F(WebViewTest, TheContentInsetKeepsThePageClearOfWhatLiesOverIt) {
    auto screen = std::make_shared<platform::ViewController>();
    auto web = std::make_shared<platform::WebView>(platform::Rect{0, 0, 375, 667});
    screen->setView(web);
    web->loadHTMLString("<p>A first line long enough to run under a button at the right-hand side</p>", std::nullopt);
    web->setContentInset({55, 0, 0, 0});
    show(screen);
    auto shot = snapshot();
    auto inkIn = [&](double top, double bottom) {
        for (double y = top; y < bottom; y += 1) {
            for (double x = 0; x < 375; x += 1) {
                auto c = shot->colorAt({x, y});
                if (c && c->red() < 0.5) return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(inkIn(0, 55));
    EXPECT_TRUE(inkIn(55, 100));
}

}  // namespace
