#pragma once
// Collection views (UICollectionView with a flow layout): items of one size in lines along the
// scroll direction, drawn by cells that the data source takes from the view's reuse pool by
// identifier. Only the cells of the items in sight are subviews, so a strip of hundreds of items
// holds a few cells. Positions follow from the item size alone: nothing is kept per item. The items
// of later sections follow those of earlier ones in the same lines (no section gaps).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace platform {

class CollectionView;

enum class CollectionViewScrollDirection { Vertical, Horizontal };
enum class CollectionViewScrollPosition { None, Left, CenteredHorizontally, Right, Top, CenteredVertically, Bottom };

// The flow layout's settings (UICollectionViewFlowLayout); the collection view reads them at each
// layout pass, so a change shows at the next one.
class CollectionViewFlowLayout {
public:
    Size itemSize() const { return itemSize_; }
    void setItemSize(Size s) { itemSize_ = s; }
    // Between lines: columns of a horizontal layout, rows of a vertical one.
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double s) { lineSpacing_ = s; }
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double s) { interitemSpacing_ = s; }
    CollectionViewScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(CollectionViewScrollDirection d) { direction_ = d; }

private:
    Size itemSize_{50, 50};
    double lineSpacing_ = 10, interitemSpacing_ = 10;
    CollectionViewScrollDirection direction_ = CollectionViewScrollDirection::Vertical;
};

class CollectionViewCell : public View {
public:
    explicit CollectionViewCell(const Rect& frame = {});
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::optional<std::string>& reuseIdentifier() const { return reuseIdentifier_; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    virtual void prepareForReuse() { setSelected(false); }

    void layoutSubviews() override;
    // Plain content takes no touches of its own: a tap on it selects the item.
    std::shared_ptr<View> hitTest(Point p) override;
    // A finger that wandered off its start selects nothing.
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;

private:
    friend class CollectionView;
    std::shared_ptr<View> contentView_;
    std::optional<std::string> reuseIdentifier_;
    std::weak_ptr<CollectionView> collection_;
    bool selected_ = false;
    Point touchStart_;
    bool touchMoved_ = false;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual long numberOfSectionsInCollectionView(const std::shared_ptr<CollectionView>&) { return 1; }
    virtual long collectionViewNumberOfItemsInSection(const std::shared_ptr<CollectionView>&, long section) = 0;
    virtual std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(
        const std::shared_ptr<CollectionView>&, const IndexPath& indexPath) = 0;
};

class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual void collectionViewDidSelectItemAtIndexPath(const std::shared_ptr<CollectionView>&, const IndexPath&) {}
};

class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;

    CollectionView(const Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout);
    const std::shared_ptr<CollectionViewFlowLayout>& collectionViewLayout() const { return layout_; }

    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> d) { dataSource_ = std::move(d); }
    std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<CollectionViewDelegate> d);

    // The class of the cells under `identifier`: a function that makes one.
    void registerClass(CellFactory factory, const std::string& identifier);
    // A cell from the pool, or a new one of the registered class; none for an unknown identifier.
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                               const IndexPath& indexPath);

    void reloadData();
    long numberOfSections() const { return static_cast<long>(counts_.size()); }
    long numberOfItemsInSection(long section) const;
    // In content coordinates; empty for an item that does not exist.
    Rect frameForItemAtIndexPath(const IndexPath& indexPath) const;
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    void scrollToItemAtIndexPath(const IndexPath& indexPath, CollectionViewScrollPosition position, bool animated);
    // Other items come into sight.
    void setContentOffset(Point offset, bool animated = false) override;

    void layoutSubviews() override;

private:
    friend class CollectionViewCell;
    std::shared_ptr<CollectionView> self();
    bool isValid(const IndexPath& indexPath) const;
    // Items per line across the scroll direction.
    long itemsPerLine() const;
    long totalItems() const;
    IndexPath indexPathForFlatIndex(long flat) const;
    long flatIndex(const IndexPath& indexPath) const;
    Rect frameForFlatIndex(long flat) const;
    void updateContentSize();
    void tileCells();
    void recycle(const std::shared_ptr<CollectionViewCell>& cell);
    void cellWasTapped(const CollectionViewCell& cell);

    std::shared_ptr<CollectionViewFlowLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;
    std::map<std::string, CellFactory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> reusePool_;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
    std::vector<long> counts_;
    bool loaded_ = false;
};

}  // namespace platform
