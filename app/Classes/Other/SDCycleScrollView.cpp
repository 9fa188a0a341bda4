/*
 * Shows a paged horizontal carousel on a collection view that uses the carousel as its data source
 * and delegate. With infiniteLoop the strip holds 100 rounds of the pages and is positioned
 * mid-way, and item rows map to pages by modulo. Pages come from setImagesGroup, or from addresses
 * that start as empty images and are filled from SDDataCache or a download. A repeating timer
 * advances one item per interval while the screen is visible; dragging, dot taps and visibility
 * changes pause and restart it. The page control is rebuilt on each page-list or style change and
 * placed in layoutSubviews.
 */
#include "app/Classes/Other/SDCycleScrollView.h"

#include <algorithm>
#include <cmath>

#include "app/Classes/Other/NSData+SDDataCache.h"
#include "app/Classes/Other/SDCollectionViewCell.h"
#include "app/Classes/Other/TAPageControl.h"
#include "platform/NotificationCenter.h"
#include "platform/Queue.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/DisplayMark.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "sdk/Config/VLServerSettings.h"

namespace {

// Failed downloads retried in this run, over all pages and carousels.
int retries = 0;

bool isWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// Hands the animated control's tapped dot to its carousel: the control holds its delegate weakly,
// and the carousel holds this.
class DotTaps : public TAPageControlDelegate {
public:
    explicit DotTaps(std::weak_ptr<SDCycleScrollView> carousel) : carousel_(std::move(carousel)) {}
    // The control's index is narrowed to a page number; scrollToPage rejects any index out of
    // range.
    void TAPageControl(const std::shared_ptr<::TAPageControl>&, long long index) override {
        if (auto carousel = carousel_.lock()) carousel->scrollToPage(static_cast<long>(index));
    }

private:
    std::weak_ptr<SDCycleScrollView> carousel_;
};

}  // namespace

// setupMainView calls shared_from_this, which needs the view to be owned by a shared_ptr already,
// so set-up runs here after construction rather than in the constructor.
std::shared_ptr<SDCycleScrollView> SDCycleScrollView::make(const platform::Rect& frame) {
    auto view = std::make_shared<SDCycleScrollView>(frame);
    view->setupMainView();
    return view;
}

std::shared_ptr<SDCycleScrollView> SDCycleScrollView::cycleScrollViewWithFrame(
    const platform::Rect& frame, const std::vector<std::shared_ptr<platform::Image>>& imagesGroup) {
    auto view = make(frame);
    view->setImagesGroup(imagesGroup);
    return view;
}

std::shared_ptr<SDCycleScrollView> SDCycleScrollView::cycleScrollViewWithFrame(const platform::Rect& frame,
                                                                               const std::vector<std::string>& urls) {
    auto view = make(frame);
    view->setImageURLStringsGroup(urls);
    return view;
}

SDCycleScrollView::SDCycleScrollView(const platform::Rect& frame) : platform::View(frame) {
    setBackgroundColor(platform::Color::lightGrayColor());
}

SDCycleScrollView::~SDCycleScrollView() {
    // The strip's data source and delegate are cleared so it makes no further calls into a
    // carousel being destroyed.
    stopTimer();
    if (auto strip = mainView.lock()) {
        strip->setDataSource({});
        strip->setDelegate({});
    }
}

std::shared_ptr<SDCycleScrollView> SDCycleScrollView::self() {
    return std::static_pointer_cast<SDCycleScrollView>(shared_from_this());
}

void SDCycleScrollView::setupMainView() {
    auto layout = std::make_shared<platform::CollectionViewFlowLayout>();
    // The item size equals the frame size, so each page fills the carousel and paging stops on
    // whole pages; setFrame and layoutSubviews keep the two in step.
    layout->setItemSize(frame().size);
    layout->setMinimumLineSpacing(0);
    layout->setScrollDirection(platform::CollectionViewScrollDirection::Horizontal);
    auto strip = std::make_shared<platform::CollectionView>(bounds(), layout);
    strip->setBackgroundColor(platform::Color::clearColor());
    strip->setPagingEnabled(true);
    strip->setShowsHorizontalScrollIndicator(false);
    strip->setShowsVerticalScrollIndicator(false);
    strip->registerClass([] { return std::make_shared<SDCollectionViewCell>(); }, kCellIdentifier);
    auto me = self();
    strip->setDataSource(std::static_pointer_cast<platform::CollectionViewDataSource>(me));
    strip->setDelegate(std::static_pointer_cast<platform::CollectionViewDelegate>(me));
    addSubview(strip);
    mainView = strip;
    flowLayout = layout;
    // Turning pages nobody can see only costs wake-ups: the timer waits while the screen is hidden.
    std::weak_ptr<SDCycleScrollView> weak = me;
    screenObserver_ = platform::NotificationCenter::defaultCenter()->addObserver(
        platform::Screen::kVisibilityDidChangeNotification, [weak](const platform::Notification&) {
            auto carousel = weak.lock();
            // Nothing happens while autoscroll is off. A hidden screen makes setupTimer return
            // without a timer, so hiding stops the turning and showing restarts it, but only while
            // the view is attached to a superview.
            if (!carousel || !carousel->autoScroll_) return;
            carousel->stopTimer();
            if (carousel->superview()) carousel->setupTimer();
        });
}

void SDCycleScrollView::setImagesGroup(std::vector<std::shared_ptr<platform::Image>> images) {
    images_ = std::move(images);
    // Worked example: 3 images give 300 items with infiniteLoop and 3 without; infiniteLoop has to
    // be set before the images for the count to follow it.
    totalItemsCount =
        infiniteLoop ? static_cast<long long>(images_.size()) * 100 : static_cast<long long>(images_.size());
    auto strip = mainView.lock();
    // A single page turns dragging off and skips re-arming the timer; no pages or several pages
    // re-arm it according to autoScroll_.
    if (images_.size() != 1) {
        if (strip) strip->setScrollEnabled(true);
        setAutoScroll(autoScroll_);
    } else if (strip) {
        strip->setScrollEnabled(false);
    }
    setupPageControl();
    if (strip) strip->reloadData();
}

void SDCycleScrollView::setLocalizationImagesGroup(std::vector<std::shared_ptr<platform::Image>> images) {
    localImages_ = std::move(images);
    // The local images are kept apart from the displayed list, which downloads may change.
    setImagesGroup(localImages_);
}

void SDCycleScrollView::setImageURLStringsGroup(std::vector<std::string> urls) {
    urls_ = std::move(urls);
    std::vector<std::shared_ptr<platform::Image>> empty;
    // One empty image per address makes the page count, items and dots right before any download
    // finishes.
    for (size_t i = 0; i < urls_.size(); ++i) empty.push_back(platform::Image::emptyImage());
    setImagesGroup(std::move(empty));
    for (size_t i = 0; i < urls_.size(); ++i) loadImageAtIndex(i);
}

void SDCycleScrollView::loadImageAtIndex(size_t index) {
    if (index >= urls_.size()) return;
    std::string url = urls_[index];
    // Only web addresses are fetched; anything else keeps its empty page and uses no retries.
    if (!isWebAddress(url)) return;
    // A cached file that decodes is used at once with no request; one that does not decode falls
    // through to a download.
    if (auto cached = SDDataCache::getDataCacheWithIdentifier(url)) {
        if (auto image = platform::Image::imageWithData(*cached)) {
            if (index < images_.size()) images_[index] = image;
            return;
        }
    }
    std::weak_ptr<SDCycleScrollView> weak = self();
    platform::URLRequest request{url, 60, VLServerSettings::caFile()};
    // Answered on the main queue, where the page list lives.
    platform::URLConnection::sendAsynchronousRequest(
        request, platform::Queue::main(),
        [weak, index, url](const std::optional<platform::URLResponse>&, const std::vector<uint8_t>& data,
                           const std::optional<platform::Error>& error) {
            if (error) {
                platform::Queue::main()->after(kRetryDelay, [weak, index] {
                    auto carousel = weak.lock();
                    // The counter is shared by every carousel and page in the run, so once
                    // kMaximumRetries is used up no later failure is retried anywhere.
                    if (!carousel || retries >= kMaximumRetries) return;
                    ++retries;
                    carousel->loadImageAtIndex(index);
                });
                return;
            }
            // Bytes that make no image are neither shown nor kept.
            auto image = platform::Image::imageWithData(data);
            if (!image) return;
            // Kept under the address the lookup uses, whatever the server redirected to.
            SDDataCache::saveDataCacheWithIdentifier(data, url);
            auto carousel = weak.lock();
            // The answer is dropped if the carousel is gone, or if that page now holds a different
            // address after a later setImageURLStringsGroup.
            if (!carousel || index >= carousel->images_.size() || carousel->urls_.size() <= index ||
                carousel->urls_[index] != url) {
                return;
            }
            carousel->images_[index] = image;
            // Only a new first page reloads the strip; other pages show their image when their
            // cell is next configured.
            if (auto strip = carousel->mainView.lock(); strip && index == 0) strip->reloadData();
        });
}

void SDCycleScrollView::setAutoScroll(bool autoScroll) {
    autoScroll_ = autoScroll;
    stopTimer();
    if (autoScroll_) setupTimer();
}

void SDCycleScrollView::setAutoScrollTimeInterval(double seconds) {
    interval_ = seconds;
    // Re-arms the timer so that the new interval applies.
    setAutoScroll(autoScroll_);
}

void SDCycleScrollView::setShowPageControl(bool show) {
    showPageControl_ = show;
    if (auto control = pageControl.lock()) control->setHidden(!show);
}

void SDCycleScrollView::setPageControlStyle(int style) {
    style_ = style;
    setupPageControl();
}

void SDCycleScrollView::setPageControlDotSize(platform::Size size) {
    dotSize_ = size;
    // Only the animated control takes a dot size; the classic control's frame uses dotSize_ in
    // layoutSubviews.
    if (auto control = std::dynamic_pointer_cast<TAPageControl>(pageControl.lock())) control->setDotSize(size);
}

void SDCycleScrollView::setDotColor(platform::Color color) {
    dotColor_ = color;
    auto control = pageControl.lock();
    if (auto animated = std::dynamic_pointer_cast<TAPageControl>(control)) {
        animated->setDotColor(color);
    } else if (auto classic = std::dynamic_pointer_cast<platform::PageControl>(control)) {
        classic->setCurrentPageIndicatorTintColor(color);
    }
}

void SDCycleScrollView::setupPageControl() {
    // The old control is removed first; a style that is neither Animated nor Classic leaves the
    // carousel with no control.
    if (auto old = pageControl.lock()) old->removeFromSuperview();
    pageControl.reset();
    long long count = static_cast<long long>(images_.size());
    std::shared_ptr<platform::View> control;
    // A tap on the dots takes the picture along: the dot alone moving would show one page and mark
    // another.
    std::weak_ptr<SDCycleScrollView> weak = self();
    if (style_ == Animated) {
        auto animated = std::make_shared<TAPageControl>();
        animated->setNumberOfPages(count);
        animated->setDotColor(dotColor_);
        // One DotTaps is made per carousel and reused across rebuilds; it holds the carousel
        // weakly while the carousel holds it, so the two do not keep each other alive.
        if (!dotTaps_) dotTaps_ = std::make_shared<DotTaps>(weak);
        animated->setDelegate(dotTaps_);
        control = animated;
    } else if (style_ == Classic) {
        auto classic = std::make_shared<platform::PageControl>();
        classic->setNumberOfPages(count);
        if (dotColor_) classic->setCurrentPageIndicatorTintColor(*dotColor_);
        classic->addTarget(
            weak,
            [weak](const std::shared_ptr<platform::Control>& sender) {
                auto carousel = weak.lock();
                auto dots = std::dynamic_pointer_cast<platform::PageControl>(sender);
                if (carousel && dots) carousel->scrollToPage(dots->currentPage());
            },
            platform::ControlEventValueChanged);
        control = classic;
    }
    if (!control) return;
    addSubview(control);
    pageControl = control;
    setNeedsLayout();
}

void SDCycleScrollView::setupTimer() {
    // No timer runs while the screen is hidden; the visibility observer starts one when the screen
    // shows again.
    if (!platform::Screen::isVisible()) return;
    std::weak_ptr<SDCycleScrollView> weak = self();
    // The timer repeats, and it invalidates itself once the carousel is gone.
    timer = platform::Timer::scheduled(interval_, true, [weak](const std::shared_ptr<platform::Timer>& t) {
        if (auto carousel = weak.lock()) {
            carousel->automaticScroll();
        } else {
            t->invalidate();
        }
    });
}

void SDCycleScrollView::stopTimer() {
    if (auto t = timer.lock()) t->invalidate();
    // The pointer is cleared even when the timer was already gone.
    timer.reset();
}

void SDCycleScrollView::automaticScroll() {
    auto strip = mainView.lock();
    auto layout = flowLayout.lock();
    // The width check guards the division below.
    if (!strip || !layout || totalItemsCount == 0 || layout->itemSize().width <= 0) return;
    // A turn changes nothing outside the carousel: a screen redraws only its part. The new page's
    // cells are laid out here, within it, not at the frame.
    platform::DisplayMark::Region region(*this);
    // Worked example: an item width of 320 and an offset of 960 give current 3 and target 4.
    long long current = static_cast<long long>(strip->contentOffset().x / layout->itemSize().width);
    long long target = current + 1;
    // Past the end as well: the list may have shrunk, or the loop ended, under the strip.
    if (target >= totalItemsCount) {
        // With 3 pages and infiniteLoop there are 300 items, and item 299 gives target 300. The
        // strip jumps without animation to item 150, the first page of a middle round, and the
        // animated call below then leaves it there. Without the loop it returns to item 0.
        target = infiniteLoop ? static_cast<long long>(totalItemsCount * 0.5) : 0;
        strip->scrollToItemAtIndexPath({0, static_cast<long>(target)}, platform::CollectionViewScrollPosition::None,
                                       false);
    }
    strip->scrollToItemAtIndexPath({0, static_cast<long>(target)}, platform::CollectionViewScrollPosition::None, true);
    layoutIfNeeded();
}

void SDCycleScrollView::scrollToPage(long page) {
    auto strip = mainView.lock();
    if (!strip || images_.empty() || strip->bounds().width() <= 0) return;
    auto count = static_cast<long>(images_.size());
    if (page < 0 || page >= count) return;
    // The item of that page in the round shown now, so that the strip moves by the pages between.
    long shown =
        static_cast<long>((strip->contentOffset().x + strip->bounds().width() * 0.5) / strip->bounds().width());
    // Worked example: 3 pages, shown item 151 (page 1) and page 2 give 151 − 1 + 2 = 152; the
    // clamp keeps the target within the items.
    long target = std::clamp(shown - shown % count + page, 0L, static_cast<long>(totalItemsCount) - 1);
    platform::DisplayMark::Region region(*this);
    strip->scrollToItemAtIndexPath({0, target}, platform::CollectionViewScrollPosition::None, true);
    layoutIfNeeded();
    // The page chosen stays a whole interval before the carousel moves on by itself.
    if (autoScroll_) {
        stopTimer();
        setupTimer();
    }
}

long SDCycleScrollView::currentPage() const {
    auto strip = mainView.lock();
    if (!strip || images_.empty() || strip->bounds().width() <= 0) return 0;
    // The half-width offset means the page number changes when a drag passes halfway.
    long page = static_cast<long>((strip->contentOffset().x + strip->bounds().width() * 0.5) / strip->bounds().width());
    return page % static_cast<long>(images_.size());
}

void SDCycleScrollView::setFrame(const platform::Rect& frame) {
    platform::View::setFrame(frame);
    // Keeps the item size equal to the frame so that pages stay whole.
    if (auto layout = flowLayout.lock()) layout->setItemSize(frame.size);
}

void SDCycleScrollView::layoutSubviews() {
    auto strip = mainView.lock();
    auto layout = flowLayout.lock();
    if (!strip || !layout) return;
    layout->setItemSize(frame().size);
    strip->setFrame(bounds());
    // An offset of 0 is taken as not yet positioned: with the loop the strip is moved to the
    // middle round so both directions can scroll, and without it the strip stays at item 0.
    if (strip->contentOffset().x == 0 && totalItemsCount != 0) {
        long long target = infiniteLoop ? static_cast<long long>(totalItemsCount * 0.5) : 0;
        strip->scrollToItemAtIndexPath({0, static_cast<long>(target)}, platform::CollectionViewScrollPosition::None,
                                       false);
    }
    auto control = pageControl.lock();
    if (!control) return;
    long long count = static_cast<long long>(images_.size());
    platform::Size size;
    auto animated = std::dynamic_pointer_cast<TAPageControl>(control);
    if (animated) {
        size = animated->sizeForNumberOfPages(count);
    } else {
        // Dots are placed at 1.2 times their width.
        size = {count * dotSize_.width * 1.2, dotSize_.height};
        // The standard control draws its dots at its own pitch, wider than that: its frame holds
        // every dot it draws, or a tap on an outer dot would miss the control.
        if (auto classic = std::dynamic_pointer_cast<platform::PageControl>(control)) {
            size.width = std::max(size.width, classic->sizeForNumberOfPages(count).width);
        }
    }
    double x =
        pageControlAliment != Right ? (bounds().width() - size.width) * 0.5 : strip->frame().width() - size.width - 10;
    double y = strip->frame().height() - size.height - 10;
    // sizeToFit runs before the frame is set, so the frame set below decides the final size.
    if (animated) animated->sizeToFit();
    control->setFrame({x, y, size.width, size.height});
    control->setHidden(!showPageControl_);
}

void SDCycleScrollView::willMoveToSuperview(platform::View* newSuperview) {
    // Removal stops the timer; being added to a superview starts nothing here, so setAutoScroll or
    // the visibility observer has to restart it.
    if (!newSuperview) stopTimer();
}

long SDCycleScrollView::collectionViewNumberOfItemsInSection(const std::shared_ptr<platform::CollectionView>&, long) {
    return static_cast<long>(totalItemsCount);
}

std::shared_ptr<platform::CollectionViewCell> SDCycleScrollView::collectionViewCellForItemAtIndexPath(
    const std::shared_ptr<platform::CollectionView>& collection, const platform::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<SDCollectionViewCell>(
        collection->dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    if (images_.empty()) return cell;
    // The row modulo the page count picks the page, so every round shows the same pages.
    size_t page = static_cast<size_t>(indexPath.row) % images_.size();
    auto image = images_[page];
    if (image && image->size().width == 0 && placeholderImage) image = placeholderImage;
    if (auto view = cell->imageView.lock()) view->setImage(image);
    if (!titlesGroup.empty()) {
        // Rows past the end of the titles get no title, which hides the caption; with no titles at
        // all, a reused cell keeps whatever title it had before.
        cell->setTitle(page < titlesGroup.size() ? std::optional<std::string>(titlesGroup[page]) : std::nullopt);
    }
    // The caption style is copied once per cell, so later changes to the carousel's caption
    // properties never reach cells that are already configured.
    if (!cell->hasConfigured) {
        cell->setTitleLabelBackgroundColor(titleLabelBackgroundColor);
        cell->setTitleLabelHeight(titleLabelHeight);
        cell->setTitleLabelTextColor(titleLabelTextColor);
        cell->setTitleLabelTextFont(titleLabelTextFont);
        cell->hasConfigured = true;
    }
    return cell;
}

void SDCycleScrollView::collectionViewDidSelectItemAtIndexPath(const std::shared_ptr<platform::CollectionView>&,
                                                               const platform::IndexPath& indexPath) {
    auto d = delegate.lock();
    // The delegate is given the page, not the row.
    if (d && !images_.empty())
        d->cycleScrollView(self(), static_cast<long>(indexPath.row % static_cast<long>(images_.size())));
}

void SDCycleScrollView::scrollViewDidScroll(const std::shared_ptr<platform::ScrollView>&) {
    if (images_.empty()) return;
    long page = currentPage();
    auto control = pageControl.lock();
    if (auto animated = std::dynamic_pointer_cast<TAPageControl>(control)) {
        animated->setCurrentPage(page);
    } else if (auto classic = std::dynamic_pointer_cast<platform::PageControl>(control)) {
        classic->setCurrentPage(page);
    }
}

void SDCycleScrollView::scrollViewWillBeginDragging(const std::shared_ptr<platform::ScrollView>&) {
    // Dragging pauses the timer, and the end of the drag starts a new one, giving a full interval
    // before the next turn.
    if (autoScroll_) stopTimer();
}

void SDCycleScrollView::scrollViewDidEndDragging(const std::shared_ptr<platform::ScrollView>&, bool) {
    if (autoScroll_) setupTimer();
}

void SDCycleScrollView::clearCache() { SDDataCache::clearCache(); }
