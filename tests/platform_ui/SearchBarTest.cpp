/*
 * Checks a search bar against a delegate that writes each callback as a short entry into a list,
 * so a test can compare the whole sequence after typing, deleting, pressing return, clearing,
 * cancelling or resigning. Before each test the fixture builds a view controller, puts a bar with
 * a placeholder and the listener as delegate into its view, and shows it through the screen
 * harness, so every test starts with a visible bar that is not being edited. Other tests cover the
 * default placeholder in two languages, text set by the program, the cancel button, and a field
 * kept alive after its bar is dropped.
 */
#include <gtest/gtest.h>

#include "platform/Locale.h"
#include "platform/ui/SearchBar.h"
#include "tests/support/ScreenHarness.h"

namespace {

using platform::SearchBar;

// Each callback appends one entry in call order, such as "begin" or "change ch", so a whole
// editing session can be checked with a single vector comparison.
class Listener : public platform::SearchBarDelegate {
public:
    void searchBarTextDidBeginEditing(const std::shared_ptr<SearchBar>&) override { calls.push_back("begin"); }
    void searchBarTextDidEndEditing(const std::shared_ptr<SearchBar>&) override { calls.push_back("end"); }
    // The change callback also checks that the bar's own text already equals the text it was
    // given, which requires the bar to update its text before it notifies the delegate.
    void searchBarTextDidChange(const std::shared_ptr<SearchBar>& bar, const std::string& text) override {
        calls.push_back("change " + text);
        EXPECT_EQ(bar->text(), text);
    }
    // The search entry reads the bar's text at the moment of the click rather than text carried by
    // the call.
    void searchBarSearchButtonClicked(const std::shared_ptr<SearchBar>& bar) override {
        calls.push_back("search " + bar->text());
    }
    void searchBarCancelButtonClicked(const std::shared_ptr<SearchBar>&) override { calls.push_back("cancel"); }
    std::vector<std::string> calls;
};

class SearchBarTest : public testsupport::ScreenHarness {
protected:
    // The bar must already be in the view when show runs, so the harness displays it with the
    // screen.
    void SetUp() override {
        ScreenHarness::SetUp();
        screen = std::make_shared<platform::ViewController>();
        bar = std::make_shared<SearchBar>(platform::Rect{0, 64, 375, 44});
        bar->setPlaceholder("search");
        bar->setDelegate(listener);
        screen->view()->addSubview(bar);
        show(screen);
    }
    std::shared_ptr<platform::ViewController> screen;
    std::shared_ptr<SearchBar> bar;
    // Built by a default member initializer, so the listener already exists when SetUp hands it to
    // the bar.
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

// Typing "ch" gives one begin and then one change per character: "begin", "change c", "change ch".
TEST_F(SearchBarTest, TypingReachesTheDelegateCharacterByCharacter) {
    type(bar, "ch");
    EXPECT_TRUE(bar->isEditing());
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"begin", "change c", "change ch"}));
    // Removing the last character turns "ch" into "c" and is reported as a change, just as typing
    // is.
    bar->searchField()->deleteBackward();
    EXPECT_EQ(listener->calls.back(), "change c");
    // Return sends a search with the current text "c", not a change.
    pressReturn(bar->searchField());
    EXPECT_EQ(listener->calls.back(), "search c");
    // The clear button empties the text and says so.
    bar->searchField()->clear();
    // The trailing space is where the empty text goes, so this is a change to "".
    EXPECT_EQ(listener->calls.back(), "change ");
    // Giving up first responder ends editing, and "end" is the last entry.
    EXPECT_TRUE(bar->resignFirstResponder());
    EXPECT_FALSE(bar->isEditing());
    EXPECT_EQ(listener->calls.back(), "end");
}

TEST_F(SearchBarTest, WithoutAPlaceholderTheFieldAsksForASearchInTheUsersLanguage) {
    // Each pair holds a preferred language and the placeholder the field is expected to show when
    // the program gives none.
    const std::pair<const char*, const char*> cases[] = {{"en-GB", "Search"}, {"zh-Hans-CN", "搜索"}};
    for (const auto& [language, shown] : cases) {
        // The language is set before the bar is made in each round, so each bar is created under
        // that language.
        platform::Locale::setPreferredLanguages({language});
        auto plain = std::make_shared<SearchBar>(platform::Rect{0, 120, 375, 44});
        // The bar itself reports no placeholder while its field shows the default one; setting
        // nullopt later brings that default back.
        EXPECT_EQ(plain->placeholder(), std::nullopt) << language;
        EXPECT_EQ(plain->searchField()->placeholder(), shown) << language;
        plain->setPlaceholder("Country");
        EXPECT_EQ(plain->searchField()->placeholder(), "Country") << language;
        plain->setPlaceholder(std::nullopt);
        EXPECT_EQ(plain->searchField()->placeholder(), shown) << language;
    }
    // The fixture's bar keeps the placeholder it was given in SetUp.
    EXPECT_EQ(bar->placeholder(), "search");
    EXPECT_TRUE(bar->searchField()->leftView()) << "the magnifier";
}

TEST_F(SearchBarTest, TextSetByTheProgramIsNoChange) {
    // Text set by code reaches the bar and the screen, but produces no delegate entries.
    bar->setText("abc");
    EXPECT_EQ(bar->text(), "abc");
    EXPECT_TRUE(listener->calls.empty());
    EXPECT_TRUE(showsText("abc"));
}

TEST_F(SearchBarTest, TheCancelButtonShowsWhenAskedAndTellsTheDelegate) {
    // Before the cancel button is requested, no "Cancel" text can be tapped.
    EXPECT_FALSE(tapText("Cancel"));
    bar->setShowsCancelButton(true);
    // Typing adds begin and change entries, so only the last entry, from the cancel tap, is
    // checked.
    type(bar, "x");
    ASSERT_TRUE(tapText("Cancel"));
    EXPECT_EQ(listener->calls.back(), "cancel");
}

TEST_F(SearchBarTest, ABarThatIsGoneTellsNothing) {
    // Holding the field here keeps it alive after the fixture drops its pointer to the bar.
    auto field = bar->searchField();
    type(bar, "a");
    bar->removeFromSuperview();
    bar.reset();
    // Entries from typing "a" are cleared, so only what happens after the bar is gone is counted.
    listener->calls.clear();
    // The field outlives the bar here; what it does is no longer the bar's.
    EXPECT_TRUE(field->becomeFirstResponder());
    field->insertText("b");
    EXPECT_TRUE(listener->calls.empty());
}

}  // namespace
