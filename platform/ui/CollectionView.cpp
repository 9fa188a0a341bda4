/*
 * Shows a grid of items in a flow layout on top of ScrollView. reloadData reads section and item
 * counts from the data source into counts_. Items are laid out as one flat sequence across all
 * sections, itemsPerLine to a line, with no breaks between sections. tileCells finds the flat
 * indexes whose frames meet the bounds, moves cells that left into reuse pools keyed by
 * identifier, and asks the data source for newly visible ones. Each cell reports taps through its
 * weak collection_ link, and cellWasTapped maps the cell back to its index path for the delegate.
 * Layout passes, which offset changes request, drive the tiling.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/ui/Control.h"

namespace platform {

CollectionViewCell::CollectionViewCell(const Rect& frame) : View(frame) {
    contentView_ = std::make_shared<View>(Rect{0, 0, frame.width(), frame.height()});
    addSubview(contentView_);
}

void CollectionViewCell::layoutSubviews() { contentView_->setFrame({0, 0, bounds().width(), bounds().height()}); }

std::shared_ptr<View> CollectionViewCell::hitTest(Point p) {
    auto hit = View::hitTest(p);
    // A touch on a plain subview goes to the cell so the cell can track the tap. The hit stays
    // with the subview if it, or a view between it and the cell, is a Control or has gesture
    // recognizers.
    if (!hit || hit.get() == this) return hit;
    for (auto v = hit; v && v.get() != this; v = v->superview()) {
        if (std::dynamic_pointer_cast<Control>(v) || !v->gestureRecognizers().empty()) return hit;
    }
    return shared_from_this();
}

void CollectionViewCell::touchesBegan(const Touch& touch) {
    touchStart_ = touch.location;
    touchMoved_ = false;
}

void CollectionViewCell::touchesMoved(const Touch& touch) {
    // Movement beyond 10 points cancels the tap. For example, 6 right and 9 down is about 10.8
    // points.
    if (std::hypot(touch.location.x - touchStart_.x, touch.location.y - touchStart_.y) > 10) touchMoved_ = true;
}

void CollectionViewCell::touchesEnded(const Touch& touch) {
    // A tap also has to end inside the cell.
    if (touchMoved_ || !pointInside(touch.locationInView(this))) return;
    if (auto collection = collection_.lock()) collection->cellWasTapped(*this);
}

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ScrollView(frame), layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {
    setBackgroundColor(Color::blackColor());
}

std::shared_ptr<CollectionView> CollectionView::self() {
    return std::static_pointer_cast<CollectionView>(shared_from_this());
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> d) {
    // The delegate also serves as the scroll delegate.
    setScrollDelegate(d);
    delegate_ = std::move(d);
}

void CollectionView::registerClass(CellFactory factory, const std::string& identifier) {
    factories_[identifier] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier, const IndexPath&) {
    // operator[] makes an empty pool for an unknown identifier. Cells leave the pool last-in
    // first-out and are prepared for reuse first.
    auto& pool = reusePool_[identifier];
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto it = factories_.find(identifier);
    if (it == factories_.end() || !it->second) {
        Log::write("collection: no cell class registered as " + identifier);
        // tileCells puts a plain cell in place of the nullptr returned for an unregistered
        // identifier.
        return nullptr;
    }
    auto cell = it->second();
    // Only factory-made cells get an identifier, so only they return to a pool in recycle.
    if (cell) cell->reuseIdentifier_ = identifier;
    return cell;
}

void CollectionView::reloadData() {
    loaded_ = true;
    // All shown cells go back to the pools before the counts are read again; negative counts
    // become 0.
    for (auto& [ip, cell] : visible_) recycle(cell);
    visible_.clear();
    counts_.clear();
    if (auto ds = dataSource()) {
        auto me = self();
        long sections = std::max(0L, ds->numberOfSectionsInCollectionView(me));
        for (long s = 0; s < sections; ++s)
            counts_.push_back(std::max(0L, ds->collectionViewNumberOfItemsInSection(me, s)));
    }
    updateContentSize();
    tileCells();
}

long CollectionView::numberOfItemsInSection(long section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return counts_[static_cast<size_t>(section)];
}

bool CollectionView::isValid(const IndexPath& ip) const {
    return ip.row >= 0 && ip.row < numberOfItemsInSection(ip.section);
}

long CollectionView::totalItems() const {
    long total = 0;
    for (long c : counts_) total += c;
    return total;
}

long CollectionView::flatIndex(const IndexPath& ip) const {
    long flat = ip.row;
    // Adds up the items of earlier sections; with counts {3, 5}, (1, 2) becomes 5.
    for (long s = 0; s < ip.section && s < numberOfSections(); ++s) flat += counts_[static_cast<size_t>(s)];
    return flat;
}

IndexPath CollectionView::indexPathForFlatIndex(long flat) const {
    for (long s = 0; s < numberOfSections(); ++s) {
        long count = counts_[static_cast<size_t>(s)];
        if (flat < count) return {s, flat};
        flat -= count;
    }
    // Past the end, the result has section numberOfSections and row 0, which isValid rejects.
    return {numberOfSections(), 0};
}

long CollectionView::itemsPerLine() const {
    Size item = layout_->itemSize();
    bool horizontal = layout_->scrollDirection() == CollectionViewScrollDirection::Horizontal;
    double across = horizontal ? bounds().height() : bounds().width();
    double itemAcross = horizontal ? item.height : item.width;
    double gap = layout_->minimumInteritemSpacing();
    if (itemAcross <= 0) return 1;
    // n items fit in one line when n × item + (n − 1) × gap ≤ across, so n ≤ (across + gap) /
    // (item + gap). Width 320, item 100 and gap 10 give 330 / 110 = 3. The 1e-9 keeps an exact fit
    // from rounding down, and the result is at least 1.
    return std::max(1L, static_cast<long>(std::floor((across + gap) / (itemAcross + gap) + 1e-9)));
}

Rect CollectionView::frameForFlatIndex(long flat) const {
    Size item = layout_->itemSize();
    long perLine = itemsPerLine();
    long line = flat / perLine, place = flat % perLine;
    double lineGap = layout_->minimumLineSpacing(), gap = layout_->minimumInteritemSpacing();
    if (layout_->scrollDirection() == CollectionViewScrollDirection::Horizontal) {
        return {line * (item.width + lineGap), place * (item.height + gap), item.width, item.height};
    }
    return {place * (item.width + gap), line * (item.height + lineGap), item.width, item.height};
}

Rect CollectionView::frameForItemAtIndexPath(const IndexPath& ip) const {
    return isValid(ip) ? frameForFlatIndex(flatIndex(ip)) : Rect{};
}

void CollectionView::updateContentSize() {
    long total = totalItems();
    Size item = layout_->itemSize();
    // This is ceiling division: 7 items at 3 per line make 3 lines. The last line has no trailing
    // gap, so 100-point items with 10-point line spacing give 3 × 110 − 10 = 320.
    long lines = total == 0 ? 0 : (total + itemsPerLine() - 1) / itemsPerLine();
    double length = lines == 0 ? 0
                               : lines * (layout_->scrollDirection() == CollectionViewScrollDirection::Horizontal
                                              ? item.width + layout_->minimumLineSpacing()
                                              : item.height + layout_->minimumLineSpacing()) -
                                     layout_->minimumLineSpacing();
    if (layout_->scrollDirection() == CollectionViewScrollDirection::Horizontal) {
        // The cross size matches the bounds, so content scrolls only along the flow direction.
        setContentSize({length, bounds().height()});
    } else {
        setContentSize({bounds().width(), length});
    }
}

void CollectionView::tileCells() {
    auto ds = dataSource();
    long total = totalItems();
    std::vector<IndexPath> wanted;
    Rect visible = bounds();
    Size item = layout_->itemSize();
    // Tiling is skipped with no data source, no items or a zero item size, which also keeps the
    // pitch positive.
    if (ds && total > 0 && item.width > 0 && item.height > 0) {
        bool horizontal = layout_->scrollDirection() == CollectionViewScrollDirection::Horizontal;
        double pitch = (horizontal ? item.width : item.height) + layout_->minimumLineSpacing();
        double from = horizontal ? visible.minX() : visible.minY();
        double to = horizontal ? visible.maxX() : visible.maxY();
        long perLine = itemsPerLine();
        long firstLine = std::max(0L, static_cast<long>(std::floor(from / pitch)) - 0);
        long lastLine = static_cast<long>(std::ceil(to / pitch));
        for (long flat = firstLine * perLine; flat < std::min(total, (lastLine + 1) * perLine); ++flat) {
            Rect f = frameForFlatIndex(flat);
            if (f.intersection(visible).isEmpty()) continue;
            wanted.push_back(indexPathForFlatIndex(flat));
        }
    }
    for (auto it = visible_.begin(); it != visible_.end();) {
        // Cells no longer wanted go back to their pools; erase returns the next position.
        if (std::find(wanted.begin(), wanted.end(), it->first) == wanted.end()) {
            recycle(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    auto me = self();
    for (const auto& ip : wanted) {
        // operator[] adds a null slot for a new index path, which is filled below.
        auto& cell = visible_[ip];
        if (!cell) {
            cell = ds->collectionViewCellForItemAtIndexPath(me, ip);
            if (!cell) {
                Log::write("collection: no cell for item " + std::to_string(ip.row));
                cell = std::make_shared<CollectionViewCell>();
            }
            // The link lets the cell's tap reach this view.
            cell->collection_ = me;
            addSubview(cell);
        }
        // Kept cells are placed again too, so changes in bounds or layout that alter the per-line
        // count move them.
        cell->setFrame(frameForItemAtIndexPath(ip));
    }
}

void CollectionView::recycle(const std::shared_ptr<CollectionViewCell>& cell) {
    cell->removeFromSuperview();
    // Cells with no identifier are just removed from the view.
    if (cell->reuseIdentifier()) reusePool_[*cell->reuseIdentifier()].push_back(cell);
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& ip) const {
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    for (const auto& [ip, cell] : visible_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> out;
    for (const auto& [ip, cell] : visible_) out.push_back(ip);
    return out;
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& ip, CollectionViewScrollPosition position,
                                             bool animated) {
    // Loading here lets a scroll that comes before the first layout pass work against real counts.
    if (!loaded_) reloadData();
    if (!isValid(ip)) return;
    updateContentSize();
    Rect f = frameForItemAtIndexPath(ip);
    Rect b = bounds();
    Point offset = contentOffset();
    bool horizontal = layout_->scrollDirection() == CollectionViewScrollDirection::Horizontal;
    // A position on the other axis leaves that coordinate as it was. For example, Top in a
    // horizontal layout sets only y.
    switch (position) {
    case CollectionViewScrollPosition::Left: offset.x = f.minX(); break;
    case CollectionViewScrollPosition::CenteredHorizontally: offset.x = f.midX() - b.width() / 2; break;
    case CollectionViewScrollPosition::Right: offset.x = f.maxX() - b.width(); break;
    case CollectionViewScrollPosition::Top: offset.y = f.minY(); break;
    case CollectionViewScrollPosition::CenteredVertically: offset.y = f.midY() - b.height() / 2; break;
    case CollectionViewScrollPosition::Bottom: offset.y = f.maxY() - b.height(); break;
    case CollectionViewScrollPosition::None:
        // Only as far as needed to bring the item into sight.
        if (horizontal) {
            if (f.minX() < b.minX())
                offset.x = f.minX();
            else if (f.maxX() > b.maxX())
                offset.x = f.maxX() - b.width();
        } else {
            if (f.minY() < b.minY())
                offset.y = f.minY();
            else if (f.maxY() > b.maxY())
                offset.y = f.maxY() - b.height();
        }
        break;
    }
    Point min = minimumContentOffset(), max = maximumContentOffset();
    // Clamping keeps the offset in the scroll range, so centring the first item does not go below
    // the minimum offset.
    offset = {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
    setContentOffset(offset, animated);
    // Tiles now, rather than only on the next layout pass.
    tileCells();
}

void CollectionView::setContentOffset(Point offset, bool animated) {
    ScrollView::setContentOffset(offset, animated);
    // A layout pass follows every offset change, and that pass does the tiling.
    setNeedsLayout();
}

void CollectionView::layoutSubviews() {
    // The first pass with a data source loads the data; reloadData already sizes and tiles, so
    // nothing is left to do.
    if (!loaded_ && dataSource()) {
        reloadData();
        return;
    }
    updateContentSize();
    tileCells();
}

void CollectionView::cellWasTapped(const CollectionViewCell& cell) {
    for (const auto& [ip, c] : visible_) {
        // The cell is matched by address among the visible cells; a cell that has been recycled
        // matches nothing and reports no tap.
        if (c.get() != &cell) continue;
        auto index = ip;
        if (auto d = delegate()) d->collectionViewDidSelectItemAtIndexPath(self(), index);
        return;
    }
}

}  // namespace platform
