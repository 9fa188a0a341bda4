/*
 * Tests the table view's rows and sections through ListScreen, a data source whose sections are
 * named by letter and whose rows are named by section letter and row number, such as "C0".
 * ListScreen records every index path it is asked for and counts the cells it constructs. It also
 * writes index title taps and will-select and did-select calls to a journal, and onWillSelect lets
 * a case change the will-select answer. Each test shows a screen through the screen harness, reads
 * what is visible with visibleRowTexts, and compares frames, offsets and those records with the
 * heights the layout implies: headers of 22 and rows of 44 points. The tests cover cell reuse when
 * scrolling and reloading, the order of selection calls, taps inside cells, the section index,
 * insets under a navigation bar, header and footer frames, and drawn colours.
 */
#include <gtest/gtest.h>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TextField.h"
#include "tests/support/ScreenHarness.h"

namespace {

using platform::IndexPath;
using platform::Rect;
using platform::TableView;
using platform::TableViewCell;

// A list of sections "A", "B", ... each of `rows` rows "A0", "A1", ...; it writes what the table
// asks and tells it to a journal.
class ListScreen : public platform::TableViewController {
public:
    // sections_ and rows_ are public, so tests change the data and then call reloadData.
    ListScreen(long sections, long rows) : sections_(sections), rows_(rows) {}

    long numberOfSectionsInTableView(const std::shared_ptr<TableView>&) override { return sections_; }
    long tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, long) override { return rows_; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& table,
                                                                  const IndexPath& ip) override {
        asked.push_back(ip);
        auto cell = table->dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(platform::TableViewCellStyle::Value1, "row");
            // made counts only cells constructed here, not cells handed back for reuse.
            ++made;
        }
        // Section 2 row 0 gives the text "C0" and the detail "+0", with prefix placed in front of
        // the text.
        cell->textLabel()->setText(prefix + name(ip.section) + std::to_string(ip.row));
        cell->detailTextLabel()->setText("+" + std::to_string(ip.row));
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(const std::shared_ptr<TableView>&, long s) override {
        // Each header is titled with the section's letter, unless withHeaders is off.
        return withHeaders ? std::optional(name(s)) : std::nullopt;
    }
    std::vector<std::string> sectionIndexTitlesForTableView(const std::shared_ptr<TableView>&) override {
        std::vector<std::string> titles;
        if (!withIndex) return titles;
        // The search marker comes first, so each section letter sits one place after its section
        // number; for example, "C" is at index 3 for section 2.
        titles.push_back(TableView::kIndexSearch);
        for (long s = 0; s < sections_; ++s) titles.push_back(name(s));
        return titles;
    }
    long tableViewSectionForSectionIndexTitle(const std::shared_ptr<TableView>&, const std::string& title,
                                              long index) override {
        journal.push_back("index " + title + " " + std::to_string(index));
        // The marker maps to -1, which the index test shows leaves the table where it is; any
        // other title maps to its position minus one.
        return title == TableView::kIndexSearch ? -1 : index - 1;
    }
    std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(const std::shared_ptr<TableView>& table,
                                                               const IndexPath& ip) override {
        journal.push_back("will " + key(ip));
        // A case can refuse the selection with nullopt, point it at another row, or act on the
        // table before answering; without one, the tapped row is selected.
        if (onWillSelect) return onWillSelect(table, ip);
        return ip;
    }
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&, const IndexPath& ip) override {
        journal.push_back("did " + key(ip));
    }

    static std::string name(long section) { return std::string(1, static_cast<char>('A' + section)); }
    // Builds journal keys such as "A3" for section 0 row 3.
    static std::string key(const IndexPath& ip) { return name(ip.section) + std::to_string(ip.row); }

    long sections_, rows_;
    std::string prefix;
    bool withHeaders = true, withIndex = true;
    std::vector<IndexPath> asked;
    long made = 0;
    std::vector<std::string> journal;
    std::function<std::optional<IndexPath>(const std::shared_ptr<TableView>&, const IndexPath&)> onWillSelect;
};

class TableViewTest : public testsupport::ScreenHarness {
protected:
    std::shared_ptr<ListScreen> showList(long sections, long rows) {
        auto screen = std::make_shared<ListScreen>(sections, rows);
        show(screen);
        return screen;
    }
    static std::vector<std::string> firstTexts(const std::vector<std::vector<std::string>>& rows) {
        std::vector<std::string> out;
        for (auto& r : rows) out.push_back(r.empty() ? "" : r.front());
        return out;
    }
};

TEST_F(TableViewTest, OnlyTheRowsInSightAreMadeAndCellsAreReusedWhenScrolling) {
    auto screen = showList(3, 30);
    auto table = screen->tableView();
    // 667 points: headers of 22 and rows of 44 from the top; 15 rows of section A are in sight.
    auto rows = visibleRowTexts(table);
    // Rows start at 22 + 44 × row, so row 14 starts at 638 inside 667 points and row 15 at 682
    // outside, which gives exactly 15 rows.
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows.front(), (std::vector<std::string>{"A0", "+0"}));
    EXPECT_EQ(rows.back().front(), "A14");
    EXPECT_EQ(screen->made, 15);
    // Row 20 is out of sight, so no cell exists for it and the lookup returns nullptr.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 20}), nullptr);
    EXPECT_EQ(table->numberOfSections(), 3);
    // Each section adds a 22-point header and 30 rows of 44 points: 3 × 1342 = 4026.
    EXPECT_EQ(table->contentSize().height, 3 * (22 + 30 * 44));

    // Far down: the rows that left the sight are handed out again instead of new cells.
    auto first = table->cellForRowAtIndexPath({0, 0});
    table->scrollToSection(2);
    window()->layoutIfNeeded();
    EXPECT_EQ(firstTexts(visibleRowTexts(table)).front(), "C0");
    // At most one cell more than the first 15 is made; the rest come back from reuse.
    EXPECT_LE(screen->made, 16);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    bool reused = false;
    // The cell that showed A0 is now among the visible cells, serving another row.
    for (auto& c : table->visibleCells()) reused = reused || c == first;
    EXPECT_TRUE(reused);
    // The cells in sight are the table's subviews, placed where their rows are.
    auto c0 = table->cellForRowAtIndexPath({2, 0});
    ASSERT_TRUE(c0);
    EXPECT_EQ(c0->superview(), table);
    // A visible cell is placed directly in the table at exactly its row's rectangle.
    EXPECT_EQ(c0->frame(), table->rectForRowAtIndexPath({2, 0}));
}

TEST_F(TableViewTest, ReloadAsksAgainAndShowsTheNewData) {
    auto screen = showList(1, 5);
    auto table = screen->tableView();
    EXPECT_EQ(firstTexts(visibleRowTexts(table)), (std::vector<std::string>{"A0", "A1", "A2", "A3", "A4"}));
    // A plain reload gives each row its own cell back (a screen that keeps the fields of its rows
    // sees the same fields).
    auto second = table->cellForRowAtIndexPath({0, 1});
    // Reloading unchanged data gives row 1 the same cell it had before.
    table->reloadData();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), second);
    screen->prefix = "new ";
    screen->rows_ = 2;
    screen->asked.clear();
    table->reloadData();
    // After the count drops to 2, only rows 0 and 1 are asked for, and they are served from the 5
    // existing cells.
    EXPECT_EQ(screen->asked, (std::vector<IndexPath>{{0, 0}, {0, 1}}));
    EXPECT_EQ(firstTexts(visibleRowTexts(table)), (std::vector<std::string>{"new A0", "new A1"}));
    EXPECT_EQ(screen->made, 5) << "the old cells serve the new rows";
    // The cells left over are no longer shown.
    size_t cells = 0;
    // Only subviews that are table cells are counted, so headers and other views are left out; 3
    // of the 5 cells are no longer shown.
    for (auto& v : table->subviews()) cells += std::dynamic_pointer_cast<TableViewCell>(v) != nullptr;
    EXPECT_EQ(cells, 2u);
}

TEST_F(TableViewTest, ARowTapAsksWillSelectThenTellsDidSelect) {
    struct Case {
        const char* name;
        std::function<std::optional<IndexPath>(const std::shared_ptr<TableView>&, const IndexPath&)> will;
        std::vector<std::string> journal;
        std::optional<IndexPath> selected;
    };
    // Each case gives a will-select behaviour, the journal expected after tapping A3, and the row
    // expected to end up selected.
    std::vector<Case> cases = {
        {"as tapped", nullptr, {"will A3", "did A3"}, IndexPath{0, 3}},
        {"refused", [](auto&, auto&) { return std::nullopt; }, {"will A3"}, std::nullopt},
        {"redirected",
         [](auto&, auto&) {
             return IndexPath{0, 1};
         },
         {"will A3", "did A1"},
         IndexPath{0, 1}},
        // The country list empties its search and reloads before the selection goes on.
        {"reloaded on the way",
         [](auto& table, auto& ip) {
             table->reloadData();
             return std::optional(ip);
         },
         {"will A3", "did A3"},
         IndexPath{0, 3}},
        {"row gone on reload",
         [](auto& table, auto& ip) {
             // With the data source cleared and reloaded, row 3 no longer exists, so the selection
             // is dropped after will and did is never called.
             table->setDataSource({});
             table->reloadData();
             return std::optional(ip);
         },
         {"will A3"},
         std::nullopt},
    };
    // Every case gets a new 8-row screen, so journals and selections from earlier cases do not
    // carry over.
    for (auto& c : cases) {
        // A failure message names the case it came from.
        SCOPED_TRACE(c.name);
        auto screen = showList(1, 8);
        screen->onWillSelect = c.will;
        EXPECT_TRUE(tapRow(screen->tableView(), {0, 3}));
        EXPECT_EQ(screen->journal, c.journal);
        EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), c.selected);
        if (c.selected) {
            ASSERT_TRUE(screen->tableView()->cellForRowAtIndexPath(*c.selected));
            EXPECT_TRUE(screen->tableView()->cellForRowAtIndexPath(*c.selected)->isSelected());
            // Deselecting clears both the cell's selected state and the table's selected index
            // path.
            screen->tableView()->deselectRowAtIndexPath(*c.selected, true);
            EXPECT_FALSE(screen->tableView()->cellForRowAtIndexPath(*c.selected)->isSelected());
            EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow());
        }
    }
}

TEST_F(TableViewTest, AFieldInACellTakesItsTapAndPlainContentSelectsTheRow) {
    auto screen = showList(1, 3);
    auto table = screen->tableView();
    auto cell = table->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(cell);
    // The field is added to the cell itself, not to its content view, and covers x 150 to 350.
    auto field = std::make_shared<platform::TextField>(Rect{150, 0, 200, 44});
    cell->addSubview(field);
    auto plain = std::make_shared<platform::View>(Rect{0, 0, 100, 44});
    cell->contentView()->addSubview(plain);

    // The field takes the tap and starts editing; the row is not selected.
    EXPECT_TRUE(tap(field));
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(screen->journal.empty());
    // A tap on a plain view of the cell reaches the cell.
    EXPECT_TRUE(tapAt(plain->convertPointToView({50, 22}, nullptr)));
    EXPECT_EQ(screen->journal, (std::vector<std::string>{"will A1", "did A1"}));
}

TEST_F(TableViewTest, AnIndexTitleTapScrollsToItsSection) {
    auto screen = showList(4, 10);
    auto table = screen->tableView();
    // "C" is at index 3 and maps to section 2, so the table scrolls to the top of section 2.
    ASSERT_TRUE(tapSectionIndexTitle(table, "C"));
    EXPECT_EQ(screen->journal, (std::vector<std::string>{"index C 3"}));
    EXPECT_EQ(table->contentOffset().y, table->rectForSection(2).minY());
    EXPECT_EQ(firstTexts(visibleRowTexts(table)).front(), "C0");
    // The search marker stands for no section: the data source scrolls itself; the table stays.
    ASSERT_TRUE(tapSectionIndexTitle(table, TableView::kIndexSearch));
    EXPECT_EQ(screen->journal.back(), "index {search} 0");
    EXPECT_EQ(table->contentOffset().y, table->rectForSection(2).minY());
    // The last section goes only as far as the content allows.
    ASSERT_TRUE(tapSectionIndexTitle(table, "D"));
    // Four sections of 22 + 10 × 44 points make 1848 points of content; section D would start at
    // 1386, so the offset stops where the content's end meets the bottom of the view.
    EXPECT_EQ(table->contentOffset().y, table->contentSize().height - table->bounds().height());
    // Without titles there is no index to tap.
    screen->withIndex = false;
    table->reloadData();
    // With no titles there is no index, so the tap fails.
    EXPECT_FALSE(tapSectionIndexTitle(table, "A"));
    // An index over sections with nothing in them still shows and is tapped.
    screen->withIndex = true;
    screen->withHeaders = false;
    // With no rows and no headers, the index still shows the marker and the letters, and "B" at
    // index 2 can be tapped.
    screen->rows_ = 0;
    table->reloadData();
    EXPECT_TRUE(tapSectionIndexTitle(table, "B"));
    EXPECT_EQ(screen->journal.back(), "index B 2");
}

TEST_F(TableViewTest, SectionIndexAndHeadersStayInSightUnderANavigationBar) {
    auto screen = std::make_shared<ListScreen>(3, 20);
    show(std::make_shared<platform::NavigationController>(screen));
    auto table = screen->tableView();
    // Under a navigation controller, the content is inset by 64 points at the top and starts
    // scrolled to -64, just below the bars.
    EXPECT_EQ(table->contentInset().top, 64);
    EXPECT_EQ(table->contentOffset().y, -64);
    ASSERT_TRUE(tapSectionIndexTitle(table, "B"));
    // The section's header sits just below the bars, above its first row.
    EXPECT_EQ(table->contentOffset().y, table->rectForSection(1).minY() - 64);
    EXPECT_TRUE(showsText("B"));
    auto header = findText("B");
    EXPECT_EQ(header->convertPointToView({0, 0}, nullptr).y, 64);
    EXPECT_FALSE(showsText("A")) << "a header out of sight is not shown";
    // A row half under the bars still counts as shown; one scrolled past does not.
    EXPECT_EQ(firstTexts(visibleRowTexts(table)).front().substr(0, 1), "A");
    EXPECT_TRUE(tapRow(table, {1, 0}));
    EXPECT_EQ(screen->journal.back(), "did B0");
}

TEST_F(TableViewTest, HeaderFooterAndCellFramesFollowTheTable) {
    class InsetCell : public TableViewCell {
    public:
        using TableViewCell::TableViewCell;
        // The sign-in rows keep a margin around them.
        void setFrame(const Rect& f) override {
            TableViewCell::setFrame({f.minX() + 30, f.minY() + 5, f.width() - 60, f.height() - 10});
        }
    };
    class Screen : public ListScreen {
    public:
        // One section of two rows with no headers and no index, so rows start straight after the
        // table header.
        Screen() : ListScreen(1, 2) { withHeaders = withIndex = false; }
        std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                                      const IndexPath&) override {
            // A new InsetCell is made for every request, with no reuse.
            return std::make_shared<InsetCell>(platform::TableViewCellStyle::Default, "inset");
        }
        double tableViewHeightForRowAtIndexPath(const std::shared_ptr<TableView>&, const IndexPath&) override {
            return 60;
        }
        void viewDidLoad() override {
            tableView()->setTableHeaderView(std::make_shared<platform::View>(Rect{0, 0, 100, 200}));
            tableView()->setTableFooterView(std::make_shared<platform::View>(Rect{0, 0, 100, 50}));
            tableView()->setBackgroundView(std::make_shared<platform::View>());
        }
    };
    auto screen = std::make_shared<Screen>();
    show(screen);
    auto table = screen->tableView();
    // The 100-point-wide header and footer are widened to the table's 375 points; rows of 60 start
    // after the 200-point header, so the footer starts at 320 and the content is 370 points tall.
    EXPECT_EQ(table->tableHeaderView()->frame(), (Rect{0, 0, 375, 200}));
    EXPECT_EQ(table->tableFooterView()->frame(), (Rect{0, 320, 375, 50}));
    EXPECT_EQ(table->contentSize().height, 370);
    EXPECT_EQ(table->backgroundView()->frame(), table->bounds());
    // The background view fills the bounds and is the first subview, which places it behind the
    // rows.
    EXPECT_EQ(table->subviews().front(), table->backgroundView());
    // Laid out again and again, the cell is inset once.
    window()->setNeedsLayout();
    table->setNeedsLayout();
    window()->layoutIfNeeded();
    // Row 1's rectangle (0, 260, 375, 60), with the margin taken once, gives (30, 265, 315, 50).
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->frame(), (Rect{30, 265, 315, 50}));
    // Hit testing uses the row rectangles, not the narrower cell frames: y 259 is row 0, y 260 is
    // row 1, and the header at 199 and the footer at 320 are no row.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 259}), (IndexPath{0, 0}));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 260}), (IndexPath{0, 1}));
    EXPECT_FALSE(table->indexPathForRowAtPoint({10, 199}));
    EXPECT_FALSE(table->indexPathForRowAtPoint({10, 320}));
}

TEST_F(TableViewTest, ATableWithAHeaderIsDrawnWhereItsPartsAre) {
    class Screen : public ListScreen {
    public:
        Screen() : ListScreen(2, 12) {}
        void viewDidLoad() override {
            auto header = std::make_shared<platform::View>(Rect{0, 0, 100, 100});
            header->setBackgroundColor(platform::Color::redColor());
            tableView()->setTableHeaderView(header);
        }
    };
    auto screen = std::make_shared<Screen>();
    show(screen);
    auto table = screen->tableView();
    // Matches each channel within 0.01, and treats a point outside the picture as no match.
    auto near = [](const std::optional<platform::Color>& c, double r, double g, double b) {
        return c && std::abs(c->red() - r) < 0.01 && std::abs(c->green() - g) < 0.01 && std::abs(c->blue() - b) < 0.01;
    };
    auto shot = snapshot("table-with-header");
    ASSERT_TRUE(shot);
    // The red table header fills y 0 to 100, the section header follows at 100 to 122, and row 0
    // covers 122 to 166.
    EXPECT_TRUE(near(shot->colorAt({200, 50}), 1, 0, 0)) << "the header view across the table";
    EXPECT_TRUE(near(shot->colorAt({200, 102}), 247 / 255.0, 247 / 255.0, 247 / 255.0)) << "the section header";
    EXPECT_TRUE(near(shot->colorAt({200, 130}), 1, 1, 1)) << "the first row";
    // The point at y 165.6 lies in row 0's last half point, where its separator is drawn.
    EXPECT_TRUE(near(shot->colorAt({200, 165.6}), 200 / 255.0, 199 / 255.0, 204 / 255.0)) << "its separator";
    // The index column carries ink; the rows end before it.
    bool inked = false;
    for (double y = 0; y < 667 && !inked; y += 0.5) {
        // The loops stop at the first sample in the index column that is not white.
        for (double x = 360; x < 375 && !inked; x += 0.5) inked = !near(shot->colorAt({x, y}), 1, 1, 1);
    }
    EXPECT_TRUE(inked);
    // Cells end where the section index column begins.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->frame().width(), 375 - TableView::kSectionIndexWidth);

    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    table->selectRowAtIndexPath({0, 1}, false, platform::TableViewScrollPosition::None);
    shot = snapshot("table-without-separators");
    // With no separator style, the same point shows white, and the point at y 180 in the selected
    // row 1 (166 to 210) shows the selection grey.
    EXPECT_TRUE(near(shot->colorAt({200, 165.6}), 1, 1, 1));
    EXPECT_TRUE(near(shot->colorAt({200, 180}), 217 / 255.0, 217 / 255.0, 217 / 255.0)) << "the selected row";
}

}  // namespace
