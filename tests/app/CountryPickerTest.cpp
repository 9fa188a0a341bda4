// The country picker: sections and their index from the bundle's list, the live search over the
// whole entry text, the choice handed back, and the lists it copes with.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/Classes/Login/countryCode/SectionsViewController.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "platform/Bundle.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/PropertyList.h"
#include "platform/RunLoop.h"
#include "tests/app/AppScreenTest.h"

namespace {

// Presents the country picker the way the app does and records the name and code it hands back in
// `chosen`. Each present() replaces the presenter and the picker, so a loop can present again
// after closing.
class CountryPickerTest : public apptest::AppScreenTest {
protected:
    // The picker presented over a plain screen, as the sign-in screen presents it.
    std::shared_ptr<SectionsViewController> present() {
        presenter = std::make_shared<platform::ViewController>();
        show(presenter);
        picker = std::make_shared<SectionsViewController>();
        picker->selectd = [this](const std::string& name, const std::string& code) { chosen = {name, code}; };
        // Without animation, so the layout below already places the table's cells.
        presenter->presentViewController(std::make_shared<LHNavigationController>(picker), false);
        window()->layoutIfNeeded();
        return picker;
    }
    // Null once the picker has released its table.
    std::shared_ptr<platform::TableView> table() { return picker->table.lock(); }
    // A bundle whose English country list is `content` (none: no list at all).
    void useCountryList(const std::optional<std::string>& content) {
        useInfo(nlohmann::json::object());
        std::string english = platform::Bundle::main()->bundlePath() + "/en.lproj";
        // Removing the link rather than the folder it points to, then making a real folder, keeps
        // the written list out of the program's own resources.
        std::filesystem::remove(english);  // the link to the program's own folder
        std::filesystem::create_directory(english);
        // The strings are linked back so the screen's texts still translate with the replaced
        // list.
        std::filesystem::create_symlink(testsupport::sourceDir() + "/app/Resources/en.lproj/Localizable.strings.json",
                                        english + "/Localizable.strings.json");
        // With no content, the folder has no country list at all.
        if (content) platform::Files::writeAtomically(english + "/country.plist", *content);
    }
    std::vector<std::string> allEntries() {
        std::vector<std::string> out;
        // Flattens the entries in section order as raw text such as "China+86", which is what the
        // search matches against.
        for (const auto& key : picker->keys) {
            for (const auto& e : picker->names[key]) out.push_back(e.get<std::string>());
        }
        return out;
    }
    std::shared_ptr<platform::ViewController> presenter;
    std::shared_ptr<SectionsViewController> picker;
    std::optional<std::pair<std::string, std::string>> chosen;
};

TEST_F(CountryPickerTest, ListShowsSortedSectionsWithAnIndexAndDialCodes) {
    present();
    auto t = table();
    EXPECT_GE(picker->keys.size(), 20u);
    EXPECT_TRUE(std::is_sorted(picker->keys.begin(), picker->keys.end()));
    EXPECT_EQ(t->sectionIndexTitles(), picker->keys);
    EXPECT_EQ(t->numberOfSections(), static_cast<long>(picker->keys.size()));
    EXPECT_EQ(picker->tableViewTitleForHeaderInSection(t, 0), picker->keys.front());
    // The list opens scrolled down by 44 points, not at its top.
    EXPECT_DOUBLE_EQ(t->contentOffset().y, 44);
    EXPECT_TRUE(showsText("Country/Region"));
    auto rows = visibleRowTexts(t);
    ASSERT_FALSE(rows.empty());
    // Each row shows two texts, the name and a dial code that starts with "+".
    EXPECT_EQ(rows.front().size(), 2u);
    EXPECT_EQ(rows.front().back().substr(0, 1), "+");

    ASSERT_TRUE(tapSectionIndexTitle(t, "J"));
    rows = visibleRowTexts(t);
    bool japanShown = false;
    for (const auto& r : rows) japanShown |= r == std::vector<std::string>{"Japan", "+81"};
    EXPECT_TRUE(japanShown);
}

// Where a view stands in the window.
platform::Point inWindow(const std::shared_ptr<platform::View>& view) {
    return view->convertPointToView({0, 0}, nullptr);
}

TEST_F(CountryPickerTest, OpensOnTheFirstEntryWithOnlyTheSearchBarOutOfSight) {
    for (const char* language : {"en-GB", "zh-Hans-CN"}) {
        platform::Locale::setPreferredLanguages({language});
        present();
        auto t = table();
        auto bar = picker->search.lock();
        ASSERT_TRUE(t && bar) << language;
        // The point (0, 0) is the content's origin, which lies offset.y above the table's visible
        // top, so adding the offset gives that top.
        double top = inWindow(t).y + t->contentOffset().y;  // the list's visible top in the window
        EXPECT_DOUBLE_EQ(top, 64) << "right under the navigation bar";
        // The bar lies wholly above the visible part of the list; the first entry wholly in it,
        // below its section's floating header.
        EXPECT_LE(inWindow(bar).y + bar->bounds().height(), top) << language;
        auto first = t->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(first) << language;
        // The section header floats over the list's top, so the first cell must start below it to
        // be wholly visible.
        EXPECT_GE(inWindow(first).y, top + t->sectionHeaderHeight()) << language;
        std::string entry = picker->names[picker->keys.front()].front().get<std::string>();
        EXPECT_EQ(first->textLabel()->text(), SectionsViewController::splitEntry(entry).first) << language;
        EXPECT_FALSE(tap(bar)) << "out of sight, out of reach";
        // Pulled down, the bar and the list stand where the screen's layout puts them.
        t->setContentOffset({0, 0});
        window()->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(inWindow(bar).y, 64) << language;
        // With the list pulled down, 108 is the bar's 64 plus the 44 points the list had been
        // scrolled, so the first row starts 44 points below the bar's top.
        EXPECT_DOUBLE_EQ(inWindow(t->cellForRowAtIndexPath({0, 0})).y, 108 + t->sectionHeaderHeight()) << language;
        EXPECT_TRUE(tap(bar));
        picker->clickLeftButton();
        // Lets the dismissal finish before the next language presents the picker again.
        platform::RunLoop::drain();
    }
    platform::Locale::setPreferredLanguages({"en-GB"});
    present();
    EXPECT_EQ(table()->cellForRowAtIndexPath({0, 0})->textLabel()->text(), "Afghanistan");
}

// The title reads in the phone's language, as the registration screen's country row does.
TEST_F(CountryPickerTest, TheTitleIsInThePhonesLanguage) {
    const std::pair<const char*, const char*> cases[] = {{"en-GB", "Country/Region"}, {"zh-Hans-CN", "国家和地区"}};
    for (auto [language, title] : cases) {
        platform::Locale::setPreferredLanguages({language});
        present();
        auto shown = texts();
        EXPECT_NE(std::find(shown.begin(), shown.end(), title), shown.end()) << language;
        // Compared as std::string because `language` is a const char*, and comparing pointers
        // would not compare the text.
        if (language == std::string("en-GB")) {
            EXPECT_EQ(std::find(shown.begin(), shown.end(), "国家和地区"), shown.end())
                << "no Chinese title in English";
        }
        picker->clickLeftButton();
        platform::RunLoop::drain();
    }
}

TEST_F(CountryPickerTest, SearchKeepsMatchingEntriesInAnyCaseAndDropsEmptySections) {
    present();
    size_t all = allEntries().size();
    // A mixed-case query shows the match ignores case.
    type(picker->search.lock(), "LaN");
    EXPECT_TRUE(picker->isSearching());
    EXPECT_TRUE(table()->sectionIndexTitles().empty()) << "no index while searching";
    auto found = allEntries();
    ASSERT_FALSE(found.empty());
    for (const auto& e : found) {
        std::string lower = e;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        EXPECT_NE(lower.find("lan"), std::string::npos) << e;
    }
    EXPECT_NE(std::find(found.begin(), found.end(), "Finland+358"), found.end());
    // Sections left without entries by the search are dropped, not shown empty.
    for (const auto& key : picker->keys) EXPECT_FALSE(picker->names[key].empty()) << key;
    EXPECT_EQ(std::find(picker->keys.begin(), picker->keys.end(), "K"), picker->keys.end()) << "no K country has lan";
    EXPECT_NE(std::find(picker->keys.begin(), picker->keys.end(), "I"), picker->keys.end());

    auto field = picker->search.lock()->searchField();
    // Three deletions empty the three-letter query, and draining lets the full list come back with
    // its original count.
    for (int i = 0; i < 3; ++i) field->deleteBackward();
    platform::RunLoop::drain();
    EXPECT_EQ(allEntries().size(), all);
}

TEST_F(CountryPickerTest, SearchMatchesDialCodesToo) {
    present();
    // Only the dial-code part of "China+86" holds "86", so the search reads the whole entry.
    type(picker->search.lock(), "86");
    auto found = allEntries();
    EXPECT_NE(std::find(found.begin(), found.end(), "China+86"), found.end());
    for (const auto& e : found) EXPECT_NE(e.find("86"), std::string::npos) << e;
}

TEST_F(CountryPickerTest, ChoosingAnEntryHandsBackItsNameAndCodeAndCloses) {
    present();
    type(picker->search.lock(), "china");
    // The query leaves one section holding one entry, so row (0, 0) is China.
    ASSERT_EQ(picker->keys.front(), "C");
    ASSERT_EQ(picker->names["C"], nlohmann::json::array({"China+86"}));
    ASSERT_TRUE(tapRow(table(), {0, 0}));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->first, "China");
    EXPECT_EQ(chosen->second, "86");
    EXPECT_FALSE(presenter->presentedViewController());
}

TEST_F(CountryPickerTest, CancelRestoresTheListAndTheLeftButtonCloses) {
    present();
    auto bar = picker->search.lock();
    // A query that matches nothing leaves no sections at all.
    type(bar, "zzz");
    EXPECT_TRUE(picker->keys.empty());
    EXPECT_EQ(table()->numberOfSections(), 0);
    picker->searchBarCancelButtonClicked(bar);
    EXPECT_FALSE(picker->isSearching());
    EXPECT_EQ(bar->text(), "");
    EXPECT_FALSE(picker->keys.empty());
    picker->clickLeftButton();
    EXPECT_FALSE(presenter->presentedViewController());
    // Closing with the left button hands nothing back.
    EXPECT_FALSE(chosen);
}

TEST(CountryEntryTest, EntriesSplitAtTheFirstPlus) {
    EXPECT_EQ(SectionsViewController::splitEntry("China+86"), (std::pair<std::string, std::string>{"China", "86"}));
    // Only the first "+" splits the entry, and later ones are dropped from the code: "Odd+1+2"
    // gives "Odd" and "12". Without a "+" the code is empty.
    EXPECT_EQ(SectionsViewController::splitEntry("Odd+1+2"), (std::pair<std::string, std::string>{"Odd", "12"}));
    EXPECT_EQ(SectionsViewController::splitEntry("NoCode"), (std::pair<std::string, std::string>{"NoCode", ""}));
}

TEST_F(CountryPickerTest, MissingOrBrokenListGivesAnEmptyPicker) {
    // The cases are no list file, a plist cut off mid-dictionary, and a section whose value is a
    // string instead of an array.
    for (const auto& content : {std::optional<std::string>(), std::optional<std::string>("<plist><dict><key>A</key>"),
                                std::optional(platform::PropertyList::write({{"A", "not a list"}}))}) {
        useCountryList(content);
        present();
        EXPECT_TRUE(picker->keys.empty());
        EXPECT_EQ(table()->numberOfSections(), 0);
        // Asking about section 0 of an empty picker gives zero rows and no title.
        EXPECT_EQ(picker->tableViewNumberOfRowsInSection(table(), 0), 0);
        EXPECT_EQ(picker->tableViewTitleForHeaderInSection(table(), 0), std::nullopt);
    }
}

TEST_F(CountryPickerTest, EmptySectionsAreLeftOut) {
    // The empty arrays B, C and E are dropped, which leaves only A and D.
    useCountryList(platform::PropertyList::write({{"A", {"Aland+358"}},
                                                  {"B", nlohmann::json::array()},
                                                  {"C", nlohmann::json::array()},
                                                  {"D", {"Denmark+45"}},
                                                  {"E", nlohmann::json::array()}}));
    present();
    EXPECT_EQ(picker->keys, (std::vector<std::string>{"A", "D"}));
}

}  // namespace
