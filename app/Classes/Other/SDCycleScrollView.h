#pragma once
// The banner carousel: a horizontally paging strip of full-width pages that moves on by itself
// every 2 seconds and wraps around without end (100 times the images, started from the middle),
// with page dots (a tap on them moves the picture with the dot) and an optional caption per page.
// Pages show images given directly or fetched by address (http and https only, https verified
// against the SDK's CA setting); fetched images are kept in the carousel's disk cache. Main thread
// only: downloads hand their images to the main queue before they enter the page list.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/Timer.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

class SDCycleScrollView;

class SDCycleScrollViewDelegate {
public:
    virtual ~SDCycleScrollViewDelegate() = default;
    // cycleScrollView:didSelectItemAtIndex: with the page index; by default nothing.
    virtual void cycleScrollView(const std::shared_ptr<SDCycleScrollView>&, long /*index*/) {}
};

class SDCycleScrollView : public platform::View,
                          public platform::CollectionViewDataSource,
                          public platform::CollectionViewDelegate {
public:
    enum PageControlStyle : int { Classic = 0, Animated = 1 };
    enum PageControlAliment : int { Right = 0, Center = 1 };
    static constexpr const char* kCellIdentifier = "cycleCell";
    // Retries of failed downloads a run of the program may make, over all pages and carousels.
    static constexpr int kMaximumRetries = 11;
    static constexpr double kRetryDelay = 2.0;

    static std::shared_ptr<SDCycleScrollView> cycleScrollViewWithFrame(
        const platform::Rect& frame, const std::vector<std::shared_ptr<platform::Image>>& imagesGroup);
    static std::shared_ptr<SDCycleScrollView> cycleScrollViewWithFrame(const platform::Rect& frame,
                                                                       const std::vector<std::string>& urls);
    // initWithFrame: the defaults and the inner strip.
    static std::shared_ptr<SDCycleScrollView> make(const platform::Rect& frame);
    explicit SDCycleScrollView(const platform::Rect& frame);
    ~SDCycleScrollView() override;

    bool infiniteLoop = true;
    bool autoScroll() const { return autoScroll_; }
    // Starts a new timer when on, stops the old one in any case.
    void setAutoScroll(bool autoScroll);
    double autoScrollTimeInterval() const { return interval_; }
    void setAutoScrollTimeInterval(double seconds);
    bool showPageControl() const { return showPageControl_; }
    void setShowPageControl(bool show);
    int pageControlStyle() const { return style_; }
    void setPageControlStyle(int style);
    int pageControlAliment = Center;
    platform::Size pageControlDotSize() const { return dotSize_; }
    void setPageControlDotSize(platform::Size size);
    const std::optional<platform::Color>& dotColor() const { return dotColor_; }
    void setDotColor(platform::Color color);

    const std::vector<std::shared_ptr<platform::Image>>& localizationImagesGroup() const { return localImages_; }
    void setLocalizationImagesGroup(std::vector<std::shared_ptr<platform::Image>> images);
    const std::vector<std::string>& imageURLStringsGroup() const { return urls_; }
    // One empty page per address, then each address is loaded in order.
    void setImageURLStringsGroup(std::vector<std::string> urls);
    // Pages past the captions' end show none.
    std::vector<std::string> titlesGroup;
    std::weak_ptr<SDCycleScrollViewDelegate> delegate;
    std::shared_ptr<platform::Image> placeholderImage;
    platform::Color titleLabelTextColor = platform::Color::whiteColor();
    platform::Font titleLabelTextFont = platform::Font::systemFontOfSize(14);
    platform::Color titleLabelBackgroundColor = platform::Color(0, 0, 0, 0.5);
    double titleLabelHeight = 30.0;

    std::weak_ptr<platform::CollectionView> mainView;
    std::weak_ptr<platform::CollectionViewFlowLayout> flowLayout;
    const std::vector<std::shared_ptr<platform::Image>>& imagesGroup() const { return images_; }
    void setImagesGroup(std::vector<std::shared_ptr<platform::Image>> images);
    std::weak_ptr<platform::Timer> timer;
    long long totalItemsCount = 0;
    std::weak_ptr<platform::View> pageControl;

    // Empties the disk cache.
    static void clearCache();
    // The page shown now (0 .. image count - 1).
    long currentPage() const;
    // Shows page `page` (0 .. image count - 1), as a tap on its dot asks: the strip moves there, and
    // the timer starts afresh.
    void scrollToPage(long page);

    void setFrame(const platform::Rect& frame) override;
    void layoutSubviews() override;
    // Leaving the superview stops the timer; so does a screen that cannot be seen (the window
    // minimised), until it can again.
    void willMoveToSuperview(platform::View* newSuperview) override;

    long collectionViewNumberOfItemsInSection(const std::shared_ptr<platform::CollectionView>&, long) override;
    std::shared_ptr<platform::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        const std::shared_ptr<platform::CollectionView>&, const platform::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(const std::shared_ptr<platform::CollectionView>&,
                                                const platform::IndexPath& indexPath) override;
    void scrollViewDidScroll(const std::shared_ptr<platform::ScrollView>& scrollView) override;
    void scrollViewWillBeginDragging(const std::shared_ptr<platform::ScrollView>&) override;
    void scrollViewDidEndDragging(const std::shared_ptr<platform::ScrollView>&, bool decelerate) override;

    // One tick of the auto-scroll timer.
    void automaticScroll();
    // Loads page `index` from the cache or the network.
    void loadImageAtIndex(size_t index);

private:
    void setupMainView();
    void setupPageControl();
    void setupTimer();
    void stopTimer();
    std::shared_ptr<SDCycleScrollView> self();

    bool autoScroll_ = true;
    double interval_ = 2.0;
    bool showPageControl_ = true;
    int style_ = Animated;
    platform::Size dotSize_{10, 10};
    std::optional<platform::Color> dotColor_;
    std::vector<std::shared_ptr<platform::Image>> localImages_;
    std::vector<std::string> urls_;
    std::vector<std::shared_ptr<platform::Image>> images_;
    std::unique_ptr<platform::ObserverToken> screenObserver_;
    // The animated control's delegate, which it holds weakly.
    std::shared_ptr<class TAPageControlDelegate> dotTaps_;
};
