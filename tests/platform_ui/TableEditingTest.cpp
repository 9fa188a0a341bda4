// Swiped rows and their actions, one-row deletes and reloads, grouped tables with headers of the
// program's own.
#include <gtest/gtest.h>

#include "platform/Locale.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewController.h"
#include "tests/support/ScreenHarness.h"

namespace {

using platform::IndexPath;
using platform::TableView;
using platform::TableViewCell;
using platform::TableViewRowAction;

// Rows named after the entries of `names`; rows listed in `locked` cannot be edited.
class EditableList : public platform::TableViewController {
public:
    // The names are moved in; the style defaults to a plain table, and the grouped test passes
    // Grouped.
    explicit EditableList(std::vector<std::string> names,
                          platform::TableViewStyle style = platform::TableViewStyle::Plain)
        : platform::TableViewController(style), names(std::move(names)) {}

    // Every section reports names.size() rows, so changing names before a delete or reload changes
    // the count the table sees.
    long tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, long) override {
        return static_cast<long>(names.size());
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& table,
                                                                  const IndexPath& ip) override {
        // Each requested row is recorded, so a test can tell whether the table came back for a new
        // cell.
        asked.push_back(ip.row);
        auto cell = table->dequeueReusableCellWithIdentifier("row");
        // A new cell is made only when no cell with the identifier "row" is waiting to be reused.
        if (!cell) cell = std::make_shared<TableViewCell>(platform::TableViewCellStyle::Default, "row");
        // at() throws if the table asks for a row past the end of names.
        cell->textLabel()->setText(names.at(static_cast<size_t>(ip.row)));
        return cell;
    }
    bool tableViewCanEditRowAtIndexPath(const std::shared_ptr<TableView>&, const IndexPath& ip) override {
        // Only rows listed in locked are refused editing; every other row can be swiped.
        return std::find(locked.begin(), locked.end(), ip.row) == locked.end();
    }
    void tableViewCommitEditingStyle(const std::shared_ptr<TableView>&, platform::TableViewCellEditingStyle,
                                     const IndexPath& ip) override {
        // The commit writes the name at the row when it is called and removes nothing from names,
        // so the rows stay as they were.
        journal.push_back("commit " + names.at(static_cast<size_t>(ip.row)));
    }
    std::vector<TableViewRowAction> tableViewEditActionsForRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                                          const IndexPath&) override {
        // Every row gets the same action list; when the list is empty, the tests show the table
        // offering its standard "Delete" button.
        return actions;
    }
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&, const IndexPath& ip) override {
        journal.push_back("select " + std::to_string(ip.row));
    }
    std::optional<double> tableViewHeightForHeaderInSection(const std::shared_ptr<TableView>&, long) override {
        // Both header values start empty, so only the grouped test that sets them gets a header
        // height and view.
        return headerHeight;
    }
    std::shared_ptr<platform::View> tableViewViewForHeaderInSection(const std::shared_ptr<TableView>&, long) override {
        return header;
    }

    std::vector<std::string> names;
    std::vector<long> locked;
    std::vector<TableViewRowAction> actions;
    std::vector<long> asked;
    std::vector<std::string> journal;
    std::optional<double> headerHeight;
    std::shared_ptr<platform::View> header;
};

class TableEditingTest : public testsupport::ScreenHarness {
protected:
    std::shared_ptr<EditableList> showList(std::vector<std::string> names) {
        auto list = std::make_shared<EditableList>(std::move(names));
        show(list);
        return list;
    }
    std::vector<std::string> buttonTitles(const std::shared_ptr<TableViewCell>& cell) {
        std::vector<std::string> titles;
        // An action button without a title counts as "".
        for (auto& b : cell->editActionButtons()) titles.push_back(b->currentTitle().value_or(""));
        return titles;
    }
    std::vector<std::string> firstTexts(const std::shared_ptr<TableView>& table) {
        std::vector<std::string> out;
        // Only the first text of each visible row is kept, and a row with no text gives "".
        for (auto& row : visibleRowTexts(table)) out.push_back(row.empty() ? "" : row.front());
        return out;
    }
};

TEST_F(TableEditingTest, ASwipeOpensTheRowsActionsAndATapRunsOneWithTheRowItWasOpenedOn) {
    auto list = showList({"a", "b", "c"});
    std::vector<std::string> ran;
    // The lambda captures ran by reference and writes the action title with the row it ran on,
    // such as "Rename 1".
    auto record = [&](const TableViewRowAction& a, const IndexPath& ip) {
        ran.push_back(a.title + " " + std::to_string(ip.row));
    };
    // The first action uses the Default style and no colour; the second uses the Normal style and
    // a green colour.
    list->actions = {{platform::TableViewRowActionStyle::Default, "Remove", std::nullopt, record},
                     {platform::TableViewRowActionStyle::Normal, "Rename", platform::Color(0, 0.7, 0.15), record}};
    auto table = list->tableView();
    ASSERT_TRUE(swipeRow(table, {0, 1}));
    EXPECT_EQ(table->swipedRow(), (IndexPath{0, 1}));
    auto cell = table->cellForRowAtIndexPath({0, 1});
    ASSERT_EQ(buttonTitles(cell), (std::vector<std::string>{"Remove", "Rename"}));
    // The first action lies at the right edge, and both lie inside the cell once it is open.
    auto remove = cell->editActionButtons()[0], rename = cell->editActionButtons()[1];
    // Both button frames and the cell frame are converted with a null target view, so all three
    // are compared in one coordinate space.
    auto removeFrame = remove->convertRectToView(remove->bounds(), nullptr);
    auto renameFrame = rename->convertRectToView(rename->bounds(), nullptr);
    // Remove ends within half a point of the cell's right edge, and Rename lies entirely to its
    // left.
    EXPECT_NEAR(removeFrame.maxX(), cell->convertRectToView(cell->bounds(), nullptr).maxX(), 0.5);
    EXPECT_LT(renameFrame.maxX(), removeFrame.minX() + 0.5);
    // An open row slides its content left by exactly the width of its action buttons.
    EXPECT_EQ(cell->contentView()->frame().minX(), -cell->editActionsWidth());
    EXPECT_TRUE(list->journal.empty()) << "a swipe selects nothing";

    // Tapping Rename runs its handler with row 1, closes the row, removes the buttons and moves
    // the content back to x 0.
    ASSERT_TRUE(tap(rename));
    EXPECT_EQ(ran, (std::vector<std::string>{"Rename 1"}));
    EXPECT_FALSE(table->swipedRow());
    EXPECT_TRUE(cell->editActionButtons().empty());
    EXPECT_EQ(cell->contentView()->frame().minX(), 0);
}

TEST_F(TableEditingTest, TheStandardDeleteCommitsAndATapElsewhereOnlyCloses) {
    // The language is set so the standard button's title reads "Delete".
    platform::Locale::setPreferredLanguages({"en-GB"});
    auto list = showList({"a", "b", "c"});
    list->locked = {2};
    auto table = list->tableView();
    // swipeRow may report success even though the locked row does not open; the check fails only
    // if the row opens.
    EXPECT_FALSE(swipeRow(table, {0, 2}) && table->swipedRow()) << "a locked row does not open";
    EXPECT_FALSE(table->swipedRow());

    swipeRow(table, {0, 0});
    ASSERT_EQ(buttonTitles(table->cellForRowAtIndexPath({0, 0})), (std::vector<std::string>{"Delete"}));
    // While row 0 is open, a tap on row 1 only closes it and selects nothing.
    EXPECT_TRUE(tapRow(table, {0, 1}));
    EXPECT_FALSE(table->swipedRow());
    EXPECT_TRUE(list->journal.empty()) << "the tap closed the row instead of selecting";

    swipeRow(table, {0, 0});
    // Tapping the standard Delete button commits the edit for row 0, so the journal reads "commit
    // a".
    tap(table->cellForRowAtIndexPath({0, 0})->editActionButtons().front());
    EXPECT_EQ(list->journal, (std::vector<std::string>{"commit a"}));

    // A short swipe springs back closed; a swipe to the right opens nothing.
    auto cell = table->cellForRowAtIndexPath({0, 1});
    // A drag of only 20 points to the left springs back closed, and the drag to the right that
    // follows opens nothing.
    drag(cell, {300, 40}, {280, 40});
    EXPECT_FALSE(table->swipedRow());
    drag(cell, {50, 22}, {300, 22});
    EXPECT_FALSE(table->swipedRow());
}

TEST_F(TableEditingTest, DeletingOneRowMovesTheRowsBelowUpAndKeepsTheirCells) {
    auto list = showList({"a", "b", "c", "d"});
    auto table = list->tableView();
    // The cell for "c" is kept before the delete to check that it is moved and not replaced.
    auto cellC = table->cellForRowAtIndexPath({0, 2});
    table->selectRowAtIndexPath({0, 3}, false, platform::TableViewScrollPosition::None);
    list->asked.clear();
    // Removing "b" from the data before deleting row 1 keeps the data source's count of 3 in line
    // with the table after the delete.
    list->names.erase(list->names.begin() + 1);
    table->deleteRowsAtIndexPaths({{0, 1}}, platform::TableViewRowAnimation::Automatic);
    EXPECT_EQ(firstTexts(table), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_TRUE(list->asked.empty()) << "the rows left keep their cells";
    // Cell "c" moves from row 2 to row 1 and takes that row's frame, and the selection on "d"
    // follows it from row 3 to row 2.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), cellC);
    EXPECT_EQ(cellC->frame(), table->rectForRowAtIndexPath({0, 1}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));

    // A delete the data source does not agree with reloads the whole table instead.
    list->names = {"x", "y", "z"};
    table->deleteRowsAtIndexPaths({{0, 0}}, platform::TableViewRowAnimation::Automatic);
    EXPECT_EQ(firstTexts(table), (std::vector<std::string>{"x", "y", "z"}));
}

TEST_F(TableEditingTest, ReloadingOneRowAsksForThatRowOnly) {
    auto list = showList({"a", "b", "c"});
    auto table = list->tableView();
    list->asked.clear();
    list->names[1] = "B";
    // Row 9 does not exist in a three-row table and is passed over, so only row 1 is asked for
    // again.
    table->reloadRowsAtIndexPaths({{0, 1}, {0, 9}}, platform::TableViewRowAnimation::None);
    EXPECT_EQ(list->asked, (std::vector<long>{1}));
    EXPECT_EQ(firstTexts(table), (std::vector<std::string>{"a", "B", "c"}));
}

TEST_F(TableEditingTest, AGroupedTableShowsTheProgramsHeaderViewAtItsHeight) {
    auto list = std::make_shared<EditableList>(std::vector<std::string>{"a", "b"}, platform::TableViewStyle::Grouped);
    // Header values are set before the list is shown, so the first layout already uses them.
    list->headerHeight = 50;
    list->header = std::make_shared<platform::View>(platform::Rect{0, 0, 1, 1});
    show(list);
    auto table = list->tableView();
    // The layout is forced before any frame is measured.
    window()->layoutIfNeeded();
    // The 50-point header pushes the first row down to y 50, and the 1 by 1 header view is resized
    // to that height.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).minY(), 50);
    EXPECT_EQ(list->header->superview(), table);
    EXPECT_EQ(list->header->frame().height(), 50);
    // It scrolls with the rows: a grouped table's headers do not float.
    table->setContentOffset({0, 30});
    window()->layoutIfNeeded();
    EXPECT_EQ(list->header->frame().minY(), 0);
    // A grouped table is expected to have a background other than white.
    EXPECT_NE(table->backgroundColor(), platform::Color::whiteColor());
}

}  // namespace
