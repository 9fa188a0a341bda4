/*
 * Checks the HTML-to-text conversion against a table of pages and their expected text, then a
 * WebView loaded from a string on the harness screen. The view tests cover its text, the base URL
 * and source it keeps, black-on-white drawing, a top content inset that leaves a band blank, and
 * wheel and finger scrolling of a long page. Each view test loads the page before show() and reads
 * pixels from harness snapshots, counting any pixel with red below 0.5 as ink.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/HTMLText.h"
#include "platform/ui/WebView.h"
#include "tests/support/ScreenHarness.h"

namespace {

using platform::Point;

struct Case {
    const char* name;
    std::string html, text;
};

TEST(HTMLTextTest, ShowsWhatABrowserShowsAsText) {
    // Per the rows, runs of whitespace shrink to one space and blocks and br become line breaks.
    // Numeric references that name no character, and bytes that are not UTF-8, become U+FFFD.
    // Head, style, script and comments hide their contents even when never closed, and a < that
    // opens no tag stays as text.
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
    // EXPECT rather than ASSERT, so every failing row is reported by name, not just the first.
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
    // Base URL and source come back exactly as given, entity included, while the shown text has
    // &amp; decoded and each paragraph on its own line.
    EXPECT_EQ(web->baseURL(), "/bundle/");
    EXPECT_EQ(web->html(), "<p>用户协议</p><p>Terms &amp; conditions</p>");
    EXPECT_TRUE(showsText("用户协议\nTerms & conditions"));
    // The text is drawn from the top left, in black on white.
    auto shot = snapshot("web-view");
    ASSERT_TRUE(shot);
    bool inked = false;
    // Scans x 8–99, y 8–39 and stops at the first dark pixel; a point far below the text must stay
    // white.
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
    // With a 55-point top inset, rows 0–54 stay blank and the first line lands in rows 55–99.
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

// A page longer than the view scrolls on the web view's scroll view, by the wheel and by a finger,
// down to its last line; what the screen laid on the web view stays where it was put.
TEST_F(WebViewTest, APageLongerThanTheViewScrollsToItsLastLine) {
    auto screen = std::make_shared<platform::ViewController>();
    auto web = std::make_shared<platform::WebView>(platform::Rect{0, 0, 375, 667});
    screen->setView(web);
    std::string html;
    for (int i = 1; i <= 60; ++i) html += "<p>Paragraph " + std::to_string(i) + "</p>";
    web->loadHTMLString(html + "<p>The last line</p>", std::nullopt);
    auto close = std::make_shared<platform::Button>(platform::Rect{330, 20, 35, 35});
    close->setBackgroundColor(platform::Color::blackColor());
    web->addSubview(close);
    web->setContentInset({55, 0, 0, 0});
    show(screen);
    auto scroll = web->scrollView();
    ASSERT_TRUE(scroll);
    // The inset puts the page at offset -55, its minimum; end lies more than a screen further
    // down.
    const double top = scroll->minimumContentOffset().y, end = scroll->maximumContentOffset().y;
    EXPECT_EQ(scroll->contentOffset().y, -55);
    ASSERT_GT(end, 667) << "the page is several screens long";

    // The bottom band of the window, above the page's margin: ink only where a line shows.
    auto inkAtTheBottom = [&] {
        auto shot = snapshot();
        // Rows 627–658 on the left half, away from the close button at the top right, so any ink
        // here is page text.
        for (double y = 667 - 40; y < 667 - 8; y += 1) {
            for (double x = 0; x < 200; x += 1) {
                if (auto c = shot->colorAt({x, y}); c && c->red() < 0.5) return true;
            }
        }
        return false;
    };
    // Wheel turns over the page until it moves no more.
    int turns = 0;
    while (window()->scrollWheel({180, 400}, {0, 40}) && turns < 1000) ++turns;
    EXPECT_EQ(scroll->contentOffset().y, end);
    EXPECT_GT(turns, 10);
    EXPECT_TRUE(inkAtTheBottom()) << "the last line shows at the bottom";
    // The button is a subview of the web view, yet it keeps its window frame while the page
    // scrolls under it.
    EXPECT_EQ(close->convertRectToView(close->bounds(), nullptr), (platform::Rect{330, 20, 35, 35}));
    // The wheel the other way, and a finger: the page follows it, and settles within its ends.
    EXPECT_TRUE(window()->scrollWheel({180, 400}, {0, -40}));
    EXPECT_EQ(scroll->contentOffset().y, end - 40);
    // Drag points are in the scroll view's coordinates, whose origin is its scroll position, so
    // the origin is added. A 300-point drag down lowers the offset by 300, to end - 340.
    Point o = scroll->bounds().origin;
    ASSERT_TRUE(drag(scroll, {o.x + 180, o.y + 200}, {o.x + 180, o.y + 500}));
    EXPECT_EQ(scroll->contentOffset().y, end - 340);
    // Long drags, up to 40 of them, until the top; the offset settles exactly at top, never above
    // it.
    for (int i = 0; i < 40 && scroll->contentOffset().y > top; ++i) {
        o = scroll->bounds().origin;
        drag(scroll, {o.x + 180, o.y + 100}, {o.x + 180, o.y + 600});
    }
    EXPECT_EQ(scroll->contentOffset().y, top);
    o = scroll->bounds().origin;
    ASSERT_TRUE(drag(scroll, {o.x + 180, o.y + 600}, {o.x + 180, o.y + 100}));
    // A finger moving up 500 points moves the offset 500 down the page from the top.
    EXPECT_EQ(scroll->contentOffset().y, top + 500);
}

}  // namespace
