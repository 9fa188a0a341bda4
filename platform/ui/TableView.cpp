/*
 * Lays out a scrolling table of sections and rows supplied by a data source and an optional
 * delegate. rebuildGeometry asks them for counts and heights and stores each section's header
 * height and row tops in sections_, measured from the bottom of the table header view. layoutTable
 * then sizes the content, places header, footer and background views, creates or recycles cells
 * for rows in sight, floats section headers and keeps the index column on top. Visible cells are
 * kept in visible_ by index path and go back to a pool keyed by reuse identifier. The selection
 * and an open swipe are kept as index paths, remapped or cleared when rows change. Horizontal
 * drags on rows slide out edit action buttons instead of scrolling.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>

#include "platform/Locale.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableIndexView.h"

namespace platform {
namespace {

// The gap above each section of a grouped table that gives no header height of its own.
constexpr double kGroupedSectionGap = 35;

// An explicit background color wins; otherwise Normal style gets light grey and any other style
// red.
Color actionColor(const TableViewRowAction& action) {
    if (action.backgroundColor) return *action.backgroundColor;
    return action.style == TableViewRowActionStyle::Normal ? Color(199 / 255.0, 199 / 255.0, 204 / 255.0)
                                                           : Color(1, 59 / 255.0, 48 / 255.0);
}

}  // namespace

// The base delegate answers with the table's rowHeight, so a delegate that does not override this
// gets uniform rows.
double TableViewDelegate::tableViewHeightForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                           const IndexPath&) {
    return tableView->rowHeight();
}

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    setBackgroundColor(style == TableViewStyle::Grouped ? Color(239 / 255.0, 239 / 255.0, 244 / 255.0)
                                                        : Color::whiteColor());
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
    // One object gets both scroll and table callbacks.
    setScrollDelegate(d);
    delegate_ = std::move(d);
}

TableView::~TableView() = default;

// Needs the table to be owned by a shared_ptr; used wherever the data source or delegate is handed
// the table.
std::shared_ptr<TableView> TableView::self() { return std::static_pointer_cast<TableView>(shared_from_this()); }

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle s) {
    separatorStyle_ = s;
    setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    // Placed among the content views, above the background view.
    if (tableHeaderView_) insertContentView(tableHeaderView_);
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) insertContentView(tableFooterView_);
    setNeedsLayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Index 0 keeps the background behind every other subview.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void TableView::insertContentView(const std::shared_ptr<View>& view) {
    // Content goes just above the background view when it is a subview here, else at the bottom,
    // so the background stays behind cells, headers and footers.
    size_t index = backgroundView_ && backgroundView_->superview().get() == this ? 1 : 0;
    insertSubview(view, index);
}

// Section positions are offsets from this value, so a header view whose height changes shifts
// every row without rebuilding geometry.
double TableView::sectionsTop() const { return tableHeaderView_ ? tableHeaderView_->frame().height() : 0; }

double TableView::contentHeight() const {
    // For example, a 44-point header view, sections ending 500 points in and a 20-point footer
    // give 564.
    double sections = sections_.empty() ? 0 : sections_.back().bottom();
    return sectionsTop() + sections + (tableFooterView_ ? tableFooterView_->frame().height() : 0);
}

double TableView::cellWidth() const {
    double w = bounds().width();
    // Cells are narrowed by the index column so they do not sit under it, but never below zero.
    return indexTitles_.empty() ? w : std::max(0.0, w - kSectionIndexWidth);
}

void TableView::reloadData() {
    // Once loaded, layouts and row updates work incrementally instead of triggering a reload.
    loaded_ = true;
    hideEditActions();
    // Last row first into the pool, so each row gets its own cell back when nothing else changed.
    for (auto it = visible_.rbegin(); it != visible_.rend(); ++it) recycle(it->second);
    visible_.clear();
    // The old selection may name a row that no longer exists.
    selected_.reset();
    rebuildGeometry();
    layoutTable();
}

TableView::Section TableView::makeSection(long s, double top) {
    auto me = self();
    auto ds = dataSource();
    // Only called from rebuildGeometry after the data source was checked, so ds is used without a
    // null test.
    auto d = delegate();
    Section section;
    section.top = top;
    section.title = ds->tableViewTitleForHeaderInSection(me, s);
    section.headerView = d ? d->tableViewViewForHeaderInSection(me, s) : nullptr;
    auto height = d ? d->tableViewHeightForHeaderInSection(me, s) : std::nullopt;
    // Header height comes from the delegate first (negatives become 0), then sectionHeaderHeight_
    // when there is a title or view, else 35 for a grouped table and 0 for a plain one.
    if (height) {
        section.headerHeight = std::max(0.0, *height);
    } else if (section.title || section.headerView) {
        section.headerHeight = sectionHeaderHeight_;
    } else {
        section.headerHeight = style_ == TableViewStyle::Grouped ? kGroupedSectionGap : 0;
    }
    // For example, a grouped section at top 100 with no title and rows of 44 and 60 gets row tops
    // 135 and 179.
    double y = top + section.headerHeight;
    // A negative row count is treated as no rows.
    long rows = std::max(0L, ds->tableViewNumberOfRowsInSection(me, s));
    for (long r = 0; r < rows; ++r) {
        double h = d ? d->tableViewHeightForRowAtIndexPath(me, {s, r}) : rowHeight_;
        // Negative heights become 0; zero-height rows keep a top but are never given a cell by
        // tileCells.
        h = std::max(0.0, h);
        section.rowTops.push_back(y);
        section.rowHeights.push_back(h);
        y += h;
    }
    return section;
}

void TableView::rebuildGeometry() {
    // Header views are tied to the old sections; placeHeaders makes new ones as they come into
    // sight.
    for (auto& [s, header] : headerViews_) header->removeFromSuperview();
    headerViews_.clear();
    sections_.clear();
    indexTitles_.clear();
    auto ds = dataSource();
    // Without a data source the table ends with no sections and an empty index.
    if (!ds) return;
    auto me = self();
    long count = std::max(0L, ds->numberOfSectionsInTableView(me));
    indexTitles_ = ds->sectionIndexTitlesForTableView(me);
    // Positions are relative to the top of the first section: the header view may change.
    double y = 0;
    // Each section starts where the previous one ends.
    for (long s = 0; s < count; ++s) {
        sections_.push_back(makeSection(s, y));
        y = sections_.back().bottom();
    }
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    auto ds = dataSource();
    // Before the first load or without a data source, a full reload does the work.
    if (!loaded_ || !ds) return reloadData();
    std::vector<IndexPath> gone;
    for (const auto& ip : indexPaths) {
        // Invalid and repeated paths are dropped; any drop makes the sizes differ and forces the
        // reload below.
        if (isValid(ip) && std::find(gone.begin(), gone.end(), ip) == gone.end()) gone.push_back(ip);
    }
    // The data source must already hold the rows left: anything else is a fault of the program,
    // which the phone stops on; a full reload keeps the table true to the data.
    auto me = self();
    bool consistent = ds->numberOfSectionsInTableView(me) == numberOfSections();
    for (long s = 0; consistent && s < numberOfSections(); ++s) {
        // For example, a section that had 5 rows with 2 of them deleted must now be reported with
        // 3 rows.
        long removed = std::count_if(gone.begin(), gone.end(), [s](const IndexPath& ip) { return ip.section == s; });
        consistent = ds->tableViewNumberOfRowsInSection(me, s) == numberOfRowsInSection(s) - removed;
    }
    if (!consistent || gone.size() != indexPaths.size()) {
        Log::write("table: the rows deleted do not match the data source; reloading");
        return reloadData();
    }
    hideEditActions();
    // Maps a surviving path to its new row: row 4 with rows 1 and 2 deleted from the same section
    // becomes row 2.
    auto moved = [&gone](const IndexPath& ip) {
        long above = std::count_if(gone.begin(), gone.end(),
                                   [&ip](const IndexPath& g) { return g.section == ip.section && g.row < ip.row; });
        return IndexPath{ip.section, ip.row - above};
    };
    std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
    // Cells of deleted rows go back to the pool; the others are re-keyed to their shifted paths.
    for (auto& [ip, cell] : visible_) {
        if (std::find(gone.begin(), gone.end(), ip) != gone.end()) {
            recycle(cell);
        } else {
            kept[moved(ip)] = cell;
        }
    }
    visible_ = std::move(kept);
    // The selection follows its row down, or is cleared if its row was deleted.
    if (selected_) {
        if (std::find(gone.begin(), gone.end(), *selected_) != gone.end()) {
            selected_.reset();
        } else {
            selected_ = moved(*selected_);
        }
    }
    rebuildGeometry();
    layoutTable();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    // Only visible cells of the named rows are dropped; the layout below asks the data source for
    // fresh ones, and rebuilt geometry picks up new heights.
    if (!loaded_) return reloadData();
    for (const auto& ip : indexPaths) {
        // An open swipe on a reloaded row is closed before its cell goes away.
        if (swiped_ == ip) hideEditActions();
        auto it = visible_.find(ip);
        // Rows not on screen have no cell to drop.
        if (it == visible_.end()) continue;
        recycle(it->second);
        visible_.erase(it);
    }
    rebuildGeometry();
    layoutTable();
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reusePool_.find(identifier);
    // Returns null when no cell with this identifier is pooled; the caller must then make one.
    if (it == reusePool_.end() || it->second.empty()) return nullptr;
    // The most recently recycled cell comes out first, which together with reloadData's reverse
    // order gives row 0 its old cell first.
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    // Cells leave the pool closed and unselected.
    if (!cell->editActionButtons().empty()) cell->setEditActionButtons({});
    cell->setSelected(false);
    // Cells with no reuse identifier are simply released.
    if (cell->reuseIdentifier()) reusePool_[*cell->reuseIdentifier()].push_back(cell);
}

long TableView::numberOfRowsInSection(long section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return static_cast<long>(sections_[static_cast<size_t>(section)].rowTops.size());
}

bool TableView::isValid(const IndexPath& ip) const { return ip.row >= 0 && ip.row < numberOfRowsInSection(ip.section); }

Rect TableView::rectForSection(long section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    const auto& s = sections_[static_cast<size_t>(section)];
    // Spans the full width and includes the header; rows instead use the narrower cellWidth.
    return {0, sectionsTop() + s.top, bounds().width(), s.bottom() - s.top};
}

Rect TableView::rectForHeaderInSection(long section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    const auto& s = sections_[static_cast<size_t>(section)];
    return {0, sectionsTop() + s.top, bounds().width(), s.headerHeight};
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) const {
    if (!isValid(ip)) return {};
    const auto& s = sections_[static_cast<size_t>(ip.section)];
    auto r = static_cast<size_t>(ip.row);
    // Row tops are converted from section-relative to content coordinates by adding sectionsTop.
    return {0, sectionsTop() + s.rowTops[r], cellWidth(), s.rowHeights[r]};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const {
    // p is in content coordinates.
    double y = p.y - sectionsTop();
    for (long s = 0; s < numberOfSections(); ++s) {
        const auto& sec = sections_[static_cast<size_t>(s)];
        if (y < sec.top || y >= sec.bottom()) continue;
        // Row tops grow with the row: the last top at or above `y`.
        auto it = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), y);
        // A point in a section's header, or in a section with no rows, hits no row; e.g. with row
        // tops 135 and 179, y 150 gives row 0 and y 120 gives none.
        if (it == sec.rowTops.begin()) return std::nullopt;
        long r = static_cast<long>(it - sec.rowTops.begin()) - 1;
        return IndexPath{s, r};
    }
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& ip) const {
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

// Cells are matched by identity.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (const auto& [ip, c] : visible_) {
        if (c.get() == &cell) return ip;
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> out;
    // Cells come out in the map's key order, not screen order of creation.
    for (const auto& [ip, c] : visible_) out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    for (const auto& [ip, c] : visible_) out.push_back(ip);
    return out;
}

void TableView::selectRowAtIndexPath(const IndexPath& ip, bool animated, TableViewScrollPosition position) {
    if (!isValid(ip)) return;
    if (selected_) {
        if (auto old = cellForRowAtIndexPath(*selected_)) old->setSelected(false);
    }
    // selected_ is set before scrolling, so cells tiled during the scroll already come out
    // selected.
    selected_ = ip;
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(ip, position, animated);
    // The extra call applies the animated flag to a cell already on screen.
    if (auto cell = cellForRowAtIndexPath(ip)) cell->setSelected(true, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated) {
    // Only the current selection can be deselected.
    if (selected_ != ip) return;
    selected_.reset();
    if (auto cell = cellForRowAtIndexPath(ip)) cell->setSelected(false, animated);
}

void TableView::setContentOffset(Point offset, bool animated) {
    ScrollView::setContentOffset(offset, animated);
    // Other rows come into sight.
    setNeedsLayout();
}

void TableView::scrollToContentY(double y) {
    EdgeInsets inset = contentInset();
    double minY = -inset.top;
    // The offset stays between the top inset and the end of the content; when the content is
    // shorter than the view, both limits are equal and the table stays at the top.
    double maxY = std::max(minY, contentHeight() + inset.bottom - bounds().height());
    // y is the content position to show just below the top inset, e.g. inset 64 and y 200 give
    // offset 136.
    setContentOffset({contentOffset().x, std::clamp(y - inset.top, minY, maxY)});
    // Laid out at once, so cells for the new position exist before this returns.
    layoutTable();
}

void TableView::scrollToSection(long section, bool) {
    if (section < 0 || section >= numberOfSections()) return;
    scrollToContentY(rectForSection(section).minY());
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool) {
    if (!isValid(ip)) return;
    Rect row = rectForRowAtIndexPath(ip);
    EdgeInsets inset = contentInset();
    double visibleHeight = bounds().height() - inset.top - inset.bottom;
    // A floating header covers the top of its section.
    double header = sections_[static_cast<size_t>(ip.section)].headerHeight;
    // The first content y visible below the top inset.
    double top = contentOffset().y + inset.top;
    switch (position) {
    case TableViewScrollPosition::Top: scrollToContentY(row.minY() - header); break;
    case TableViewScrollPosition::Middle: scrollToContentY(row.midY() - visibleHeight / 2); break;
    case TableViewScrollPosition::Bottom: scrollToContentY(row.maxY() - visibleHeight); break;
    case TableViewScrollPosition::None:
        // Only as far as needed to bring the row into sight.
        if (row.minY() - header < top) {
            // For example, a row from 400 to 444 under a 28-point header with the view showing 100
            // to 400 is scrolled so that 416 is the bottom edge.
            scrollToContentY(row.minY() - header);
        } else if (row.maxY() > top + visibleHeight) {
            scrollToContentY(row.maxY() - visibleHeight);
        }
        break;
    }
}

void TableView::layoutSubviews() {
    // A table shows its data without being told to load it first, as on the phone.
    if (!loaded_ && (dataSource() || delegate())) {
        // The reload itself lays out the table.
        reloadData();
        return;
    }
    layoutTable();
}

void TableView::layoutTable() {
    Rect visible = bounds();
    // Content is as wide as the view, so the table only scrolls vertically.
    setContentSize({visible.width(), contentHeight()});
    if (backgroundView_) backgroundView_->setFrame(visible);
    if (tableHeaderView_) {
        // Placed at content y 0 with its own height kept.
        tableHeaderView_->setFrame({0, 0, visible.width(), tableHeaderView_->frame().height()});
    }
    if (tableFooterView_) {
        double top = sectionsTop() + (sections_.empty() ? 0 : sections_.back().bottom());
        tableFooterView_->setFrame({0, top, visible.width(), tableFooterView_->frame().height()});
    }
    tileCells(visible);
    placeHeaders(visible);
    // Made once titles first appear and then kept; later it is hidden instead of removed when
    // titles go away.
    if (!indexTitles_.empty() && !indexView_) {
        std::weak_ptr<TableView> weak = self();
        indexView_ = std::make_shared<TableIndexView>([weak](long index) {
            if (auto table = weak.lock()) table->sectionIndexTitleTapped(index);
        });
    }
    // The index column spans the height between the insets at the right edge.
    if (indexView_) {
        indexView_->setTitles(indexTitles_);
        indexView_->setHidden(indexTitles_.empty());
        EdgeInsets inset = contentInset();
        indexView_->setFrame({visible.maxX() - kSectionIndexWidth, visible.minY() + inset.top, kSectionIndexWidth,
                              std::max(0.0, visible.height() - inset.top - inset.bottom)});
        // Re-added whenever something has been put above it, so it stays the top subview.
        if (subviews().empty() || subviews().back() != indexView_) addSubview(indexView_);
    }
}

void TableView::tileCells(const Rect& visible) {
    std::vector<IndexPath> wanted;
    double base = sectionsTop();
    for (long s = 0; s < numberOfSections(); ++s) {
        const auto& sec = sections_[static_cast<size_t>(s)];
        // Whole sections outside the visible area are skipped.
        if (base + sec.bottom() <= visible.minY() || base + sec.top >= visible.maxY()) continue;
        for (size_t r = 0; r < sec.rowTops.size(); ++r) {
            double top = base + sec.rowTops[r];
            // wanted is filled in ascending section and row order, for the binary search below.
            if (top < visible.maxY() && top + sec.rowHeights[r] > visible.minY() && sec.rowHeights[r] > 0) {
                wanted.push_back({s, static_cast<long>(r)});
            }
        }
    }
    // Cells no longer in sight go back to the pool.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            ++it;
        } else {
            recycle(it->second);
            it = visible_.erase(it);
        }
    }
    for (const auto& ip : wanted) {
        auto& cell = visible_[ip];
        // The map lookup inserts an empty slot for new rows, which makeCell then fills.
        if (!cell) cell = makeCell(ip);
        // Through setFrame, which cells may override to inset themselves.
        cell->setFrame(rectForRowAtIndexPath(ip));
        cell->setSeparatorHidden(separatorStyle_ == TableViewCellSeparatorStyle::None);
        // Selection is reapplied every layout, so reused cells do not keep a stale state.
        cell->setSelected(selected_ == ip);
    }
}

std::shared_ptr<TableViewCell> TableView::makeCell(const IndexPath& ip) {
    std::shared_ptr<TableViewCell> cell;
    if (auto ds = dataSource()) cell = ds->tableViewCellForRowAtIndexPath(self(), ip);
    if (!cell) {
        // The phone stops the program here; an empty row keeps it running and shows the fault.
        Log::write("table: no cell for row " + std::to_string(ip.row) + " of section " + std::to_string(ip.section));
        // A cell with no reuse identifier, so it is released rather than pooled once out of sight.
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, std::nullopt);
    }
    // The cell is given the table so its taps and swipes can reach it.
    cell->setTable(self());
    insertContentView(cell);
    return cell;
}

void TableView::placeHeaders(const Rect& visible) {
    double base = sectionsTop();
    // Headers float against the content y just below the top inset.
    double top = visible.minY() + contentInset().top;
    bool floating = style_ == TableViewStyle::Plain;
    for (long s = 0; s < numberOfSections(); ++s) {
        const auto& sec = sections_[static_cast<size_t>(s)];
        auto existing = headerViews_.find(s);
        // A header needs a title or view and a positive height.
        bool hasHeader = (sec.title || sec.headerView) && sec.headerHeight > 0;
        bool inSight =
            hasHeader && base + sec.top < visible.maxY() &&
            base + (floating ? sec.bottom() : sec.top + sec.headerHeight) > (floating ? top : visible.minY());
        // Headers leaving sight are removed and forgotten, then rebuilt if they return.
        if (!inSight) {
            if (existing != headerViews_.end()) {
                existing->second->removeFromSuperview();
                headerViews_.erase(existing);
            }
            continue;
        }
        std::shared_ptr<View> header;
        if (existing != headerViews_.end()) {
            header = existing->second;
        } else {
            if (sec.headerView) {
                header = sec.headerView;
            } else {
                // The default header is a light grey band with a bold 15-point label as its only
                // subview.
                header = std::make_shared<View>();
                header->setBackgroundColor(Color(247 / 255.0, 247 / 255.0, 247 / 255.0));
                auto label = std::make_shared<Label>();
                label->setText(sec.title);
                label->setFont(Font::boldSystemFontOfSize(15));
                header->addSubview(label);
            }
            headerViews_[s] = header;
            // Above the cells, below the index.
            size_t index = subviews().size();
            // Put just below the index view when it is a subview here.
            if (indexView_ && indexView_->superview().get() == this) --index;
            insertSubview(header, index);
        }
        // A plain table's header stays at the top while the rest of its section is in sight.
        double y = base + sec.top;
        // For example, a section from 0 to 300 with a 28-point header and an inset top of 100 puts
        // the header at 100; at 290 it is held at 272, pushed up by the next section.
        if (floating) y = std::clamp(top, base + sec.top, base + sec.bottom() - sec.headerHeight);
        header->setFrame({0, y, cellWidth(), sec.headerHeight});
        if (!sec.headerView) {
            // The first subview is the label made above, inset 15 points from the left.
            header->subviews().front()->setFrame({15, 0, std::max(0.0, cellWidth() - 15), sec.headerHeight});
        }
    }
}

void TableView::cellWasTapped(const TableViewCell& cell) {
    auto ip = indexPathForCell(cell);
    if (!ip) return;
    // A tap while a row is slid open only closes it.
    if (swiped_) {
        // The tapped row is not selected.
        hideEditActions();
        return;
    }
    auto me = self();
    auto d = delegate();
    std::optional<IndexPath> target = *ip;
    // The delegate may redirect the selection to another row or veto it with no value.
    if (d) target = d->tableViewWillSelectRowAtIndexPath(me, *ip);
    // The delegate may have reloaded the table on the way.
    if (!target || !isValid(*target)) return;
    selectRowAtIndexPath(*target, false, TableViewScrollPosition::None);
    // didSelect receives the row that was actually selected, which may differ from the tapped one.
    if (d) d->tableViewDidSelectRowAtIndexPath(me, *target);
}

void TableView::sectionIndexTitleTapped(long index) {
    auto ds = dataSource();
    if (!ds || index < 0 || index >= static_cast<long>(indexTitles_.size())) return;
    std::string title = indexTitles_[static_cast<size_t>(index)];
    // The data source maps the title to a section, which is scrolled to the top.
    long section = ds->tableViewSectionForSectionIndexTitle(self(), title, index);
    scrollToSection(section);
}

std::vector<TableViewRowAction> TableView::editActionsFor(const IndexPath& ip) {
    auto me = self();
    std::vector<TableViewRowAction> actions;
    if (auto d = delegate()) actions = d->tableViewEditActionsForRowAtIndexPath(me, ip);
    // Actions from the delegate replace the standard one entirely.
    if (!actions.empty()) return actions;
    std::weak_ptr<TableView> weak = me;
    TableViewRowAction standard;
    standard.title = Locale::prefersChinese() ? "删除" : "Delete";
    // The handler holds the table weakly and does nothing once it is gone; it commits a delete for
    // the row it is given.
    standard.handler = [weak](const TableViewRowAction&, const IndexPath& row) {
        auto table = weak.lock();
        auto ds = table ? table->dataSource() : nullptr;
        if (ds) ds->tableViewCommitEditingStyle(table, TableViewCellEditingStyle::Delete, row);
    };
    return {standard};
}

bool TableView::canSwipe(const IndexPath& ip) {
    auto ds = dataSource();
    // A row can be swiped only if it is valid and the data source allows editing.
    if (!isValid(ip) || !ds || !ds->tableViewCanEditRowAtIndexPath(self(), ip)) return false;
    auto d = delegate();
    // A delegate can still forbid the swipe by giving the row the None editing style.
    return !d || d->tableViewEditingStyleForRowAtIndexPath(self(), ip) != TableViewCellEditingStyle::None;
}

bool TableView::showEditActionsForRowAtIndexPath(const IndexPath& ip) {
    // Any other open row is closed first.
    hideEditActions();
    auto cell = cellForRowAtIndexPath(ip);
    if (!cell || !canSwipe(ip)) return false;
    std::vector<std::shared_ptr<Button>> buttons;
    std::weak_ptr<TableView> weak = self();
    for (const auto& action : editActionsFor(ip)) {
        auto button = std::make_shared<Button>();
        button->setTitle(action.title, ControlStateNormal);
        button->setTitleColor(Color::whiteColor(), ControlStateNormal);
        button->setBackgroundColor(actionColor(action));
        button->titleLabel()->setFont(Font::systemFontOfSize(17));
        // The title width rounded up plus 30 points of padding, with 60 as the least: a 46.3-point
        // title gives 77, a 20-point title gives 60.
        double width = std::ceil(Font::systemFontOfSize(17).sizeOfText(action.title).width) + 30;
        // Each button is as tall as the row.
        button->setFrame({0, 0, std::max(width, 60.0), cell->bounds().height()});
        // The row is named by where it was when the swipe opened it.
        button->addTarget(
            weak,
            [weak, action, ip](const std::shared_ptr<Control>&) {
                auto table = weak.lock();
                if (!table) return;
                table->hideEditActions();
                if (action.handler) action.handler(action, ip);
            },
            ControlEventTouchUpInside);
        buttons.push_back(button);
    }
    // The cell's own editActionsWidth is used as the full open distance.
    cell->setEditActionButtons(std::move(buttons));
    swiped_ = ip;
    swipeWidth_ = cell->editActionsWidth();
    // The row slides fully open.
    setSwipeOffset(-swipeWidth_);
    return true;
}

void TableView::hideEditActions() {
    if (!swiped_) return;
    // If the open row's cell is off screen, the swipe is just forgotten.
    if (auto cell = cellForRowAtIndexPath(*swiped_)) cell->setEditActionButtons({});
    swiped_.reset();
    swipeWidth_ = 0;
}

// Only the open row can be moved, and only while its cell is visible.
void TableView::setSwipeOffset(double offset) {
    if (!swiped_) return;
    if (auto cell = cellForRowAtIndexPath(*swiped_)) cell->setSwipeOffset(offset);
}

bool TableView::dragShouldBegin(Point t, Point start) {
    swipeDrag_.reset();
    // Mostly horizontal drags may move a row; mostly vertical ones close an open row and scroll.
    if (std::abs(t.x) > std::abs(t.y)) {
        // With a row open, any horizontal drag moves that row, starting from fully open.
        if (swiped_) {
            swipeDrag_ = swiped_;
            swipeStart_ = -swipeWidth_;
            return true;
        }
        auto ip = indexPathForRowAtPoint(start);
        // A leftward drag on a row that can be swiped builds its buttons.
        if (t.x < 0 && ip && showEditActionsForRowAtIndexPath(*ip)) {
            swipeDrag_ = ip;
            swipeStart_ = 0;
            // Buttons are built fully open, so the row is set back to closed and then follows the
            // finger.
            setSwipeOffset(0);
            return true;
        }
    } else {
        hideEditActions();
    }
    // Drags not taken for a swipe scroll the table.
    return ScrollView::dragShouldBegin(t, start);
}

void TableView::dragChanged(Point t) {
    if (!swipeDrag_) return ScrollView::dragChanged(t);
    // The offset follows the finger from where the drag started, e.g. open at -120 and dragged 30
    // right gives -90.
    setSwipeOffset(swipeStart_ + t.x);
}

void TableView::dragEnded(Point t) {
    if (!swipeDrag_) return ScrollView::dragEnded(t);
    swipeDrag_.reset();
    // Open when slid past half of the buttons, else closed again.
    if (swipeStart_ + t.x <= -swipeWidth_ / 2) {
        // For example, with 120 points of buttons, a row dragged from closed to -70 passes -60 and
        // snaps open.
        setSwipeOffset(-swipeWidth_);
    } else {
        // Otherwise the buttons are taken away and the row closes.
        hideEditActions();
    }
}

}  // namespace platform
