#pragma once
// Table views (UITableView, plain and grouped style): sections of rows drawn by cells that the data
// source makes and the table reuses by identifier. Only the cells of the rows in sight are subviews,
// so what is drawn and hit is what shows; a plain table's section headers float at the top while
// their section is in sight, and a section index along the right edge scrolls to the section of
// the title tapped. A row that can be edited slides open to the left under a swipe and shows its
// row actions (or the standard Delete); one row can be deleted or redrawn without a reload.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace platform {

class TableView;
class TableIndexView;

enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewRowActionStyle { Default, Destructive = Default, Normal };

// A button a swiped row shows (UITableViewRowAction). The first action lies at the right edge.
struct TableViewRowAction {
    TableViewRowActionStyle style = TableViewRowActionStyle::Default;
    std::string title;
    // None: red for the default style, grey for the normal one.
    std::optional<Color> backgroundColor;
    std::function<void(const TableViewRowAction&, const IndexPath&)> handler;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(const std::shared_ptr<TableView>&) { return 1; }
    virtual long tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, long /*section*/) { return 0; }
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                                          const IndexPath&) {
        return nullptr;
    }
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(const std::shared_ptr<TableView>&,
                                                                        long /*section*/) {
        return std::nullopt;
    }
    // The titles of the section index; none shows no index.
    virtual std::vector<std::string> sectionIndexTitlesForTableView(const std::shared_ptr<TableView>&) { return {}; }
    // The section a tapped index title stands for; a value outside the sections scrolls nowhere.
    virtual long tableViewSectionForSectionIndexTitle(const std::shared_ptr<TableView>&, const std::string& /*title*/,
                                                      long index) {
        return index;
    }
    // Only rows that can be edited slide open.
    virtual bool tableViewCanEditRowAtIndexPath(const std::shared_ptr<TableView>&, const IndexPath&) { return false; }
    // The standard Delete button of a swiped row commits the delete style.
    virtual void tableViewCommitEditingStyle(const std::shared_ptr<TableView>&, TableViewCellEditingStyle,
                                             const IndexPath&) {}
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual double tableViewHeightForRowAtIndexPath(const std::shared_ptr<TableView>& tableView, const IndexPath&);
    // None: the table's own (a titled header in a plain table, a fixed gap in a grouped one).
    virtual std::optional<double> tableViewHeightForHeaderInSection(const std::shared_ptr<TableView>&,
                                                                    long /*section*/) {
        return std::nullopt;
    }
    // A view of the program's as the section's header; none: the title, if any.
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(const std::shared_ptr<TableView>&, long /*section*/) {
        return nullptr;
    }
    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                                             const IndexPath&) {
        return TableViewCellEditingStyle::Delete;
    }
    // The buttons of a swiped row; none: the standard Delete.
    virtual std::vector<TableViewRowAction> tableViewEditActionsForRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                                                  const IndexPath&) {
        return {};
    }
    // The row to select instead of the one tapped; none selects nothing.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                                       const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&, const IndexPath&) {}
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellSeparatorStyle { None, SingleLine };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

class TableView : public ScrollView {
public:
    // The index title that stands for the search field (a magnifier in the index).
    static constexpr const char* kIndexSearch = "{search}";
    static constexpr double kSectionIndexWidth = 16;

    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;
    TableViewStyle style() const { return style_; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> d) { dataSource_ = std::move(d); }
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> d);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h) { rowHeight_ = h; }
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double h) { sectionHeaderHeight_ = h; }
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s);

    // Views above the first section and below the last, as wide as the table, as high as their
    // own frames.
    std::shared_ptr<View> tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    std::shared_ptr<View> tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    // Fills the table behind everything and does not scroll.
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    // Asks the data source and the delegate again and lays out the rows in sight.
    void reloadData();
    // Removes rows the data source no longer has: the rows below move up, the other cells stay
    // (the data source is asked only for rows that come into sight). When the data source's counts
    // do not match the change, the whole table is reloaded instead.
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    // Asks the data source again for these rows' cells and heights.
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);

    // The row slid open by a swipe, if any; its actions' buttons are shown.
    std::optional<IndexPath> swipedRow() const { return swiped_; }
    // Slides the row open as a swipe would (nothing for a row that cannot be edited).
    bool showEditActionsForRowAtIndexPath(const IndexPath& indexPath);
    void hideEditActions();
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    long numberOfSections() const { return static_cast<long>(sections_.size()); }
    long numberOfRowsInSection(long section) const;
    // Rectangles in content coordinates.
    Rect rectForSection(long section) const;
    Rect rectForHeaderInSection(long section) const;
    Rect rectForRowAtIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point p) const;
    // The cell shown for a row; none when the row is out of sight.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    const std::vector<std::string>& sectionIndexTitles() const { return indexTitles_; }
    std::shared_ptr<TableIndexView> sectionIndexView() const { return indexView_; }

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // Selection by the program: the delegate is not told.
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);
    // Brings the section's top to the top of the visible area, as far as the content allows.
    void scrollToSection(long section, bool animated = false);
    void setContentOffset(Point offset, bool animated = false) override;

    void layoutSubviews() override;

protected:
    bool dragShouldBegin(Point translation, Point start) override;
    void dragChanged(Point translation) override;
    void dragEnded(Point translation) override;

private:
    friend class TableViewCell;
    struct Section {
        double top = 0, headerHeight = 0;
        std::optional<std::string> title;
        std::shared_ptr<View> headerView;
        std::vector<double> rowTops, rowHeights;
        double bottom() const { return rowTops.empty() ? top + headerHeight : rowTops.back() + rowHeights.back(); }
    };
    std::shared_ptr<TableView> self();
    // Where the sections begin: below the table header view.
    double sectionsTop() const;
    double contentHeight() const;
    bool isValid(const IndexPath& indexPath) const;
    double cellWidth() const;
    void layoutTable();
    void tileCells(const Rect& visible);
    void placeHeaders(const Rect& visible);
    std::shared_ptr<TableViewCell> makeCell(const IndexPath& indexPath);
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    // Inserts `view` below the floating parts (headers, index), above the background.
    void insertContentView(const std::shared_ptr<View>& view);
    void scrollToContentY(double y);
    void cellWasTapped(const TableViewCell& cell);
    void sectionIndexTitleTapped(long index);
    Section makeSection(long section, double top);
    void rebuildGeometry();
    std::vector<TableViewRowAction> editActionsFor(const IndexPath& indexPath);
    bool canSwipe(const IndexPath& indexPath);
    void setSwipeOffset(double offset);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = 44, sectionHeaderHeight_ = 22;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    std::shared_ptr<View> tableHeaderView_, tableFooterView_, backgroundView_;
    std::vector<Section> sections_;
    std::vector<std::string> indexTitles_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<long, std::shared_ptr<View>> headerViews_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusePool_;
    std::optional<IndexPath> selected_;
    std::shared_ptr<TableIndexView> indexView_;
    bool loaded_ = false;
    // The swiped row, how far its content is slid, and whether the present drag swipes a row.
    std::optional<IndexPath> swiped_;
    double swipeWidth_ = 0;
    std::optional<IndexPath> swipeDrag_;
    double swipeStart_ = 0;
};

}  // namespace platform
