#pragma once
// Table views (UITableView, plain style): sections of rows drawn by cells that the data source
// makes and the table reuses by identifier. Only the cells of the rows in sight are subviews, so
// what is drawn and hit is what shows; section headers float at the top while their section is in
// sight, and a section index along the right edge scrolls to the section of the title tapped.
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
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual double tableViewHeightForRowAtIndexPath(const std::shared_ptr<TableView>& tableView, const IndexPath&);
    // The row to select instead of the one tapped; none selects nothing.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                                       const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&, const IndexPath&) {}
};

enum class TableViewStyle { Plain };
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
    void setDelegate(std::weak_ptr<TableViewDelegate> d) { delegate_ = std::move(d); }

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

private:
    friend class TableViewCell;
    struct Section {
        double top = 0, headerHeight = 0;
        std::optional<std::string> title;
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
};

}  // namespace platform
