#pragma once
// A row of page dots, centred in its bounds: one dot view per page, made by the dot class (the
// animated ring by default) or shown as two images, the current page's dot active. A tap on a dot
// tells the delegate its index; the control changes no page itself. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

class TAPageControl;

class TAPageControlDelegate {
public:
    virtual ~TAPageControlDelegate() = default;
    // TAPageControl:didSelectPageAtIndex: (named by its first keyword, as every method is).
    virtual void TAPageControl(const std::shared_ptr<::TAPageControl>& /*pageControl*/, long long /*index*/) {}
};

class TAPageControl : public platform::Control {
public:
    // A dot class: makes a dot view with a frame. Views that are no TAAbstractDotView cannot show
    // their state (a line is logged instead).
    using DotViewClass = std::function<std::shared_ptr<platform::View>(const platform::Rect& frame)>;
    template <class T>
    static DotViewClass dotClass() {
        return [](const platform::Rect& frame) { return std::make_shared<T>(frame); };
    }
    static constexpr platform::Size kDefaultDotSize{8, 8};

    explicit TAPageControl(const platform::Rect& frame = {});
    void initialization();

    const std::vector<std::shared_ptr<platform::View>>& dots() const { return dots_; }
    const DotViewClass& dotViewClass() const { return dotViewClass_; }
    // Zeroes the dot size and rebuilds the dots.
    void setDotViewClass(DotViewClass dotClass);
    const std::shared_ptr<platform::Image>& dotImage() const { return dotImage_; }
    // Both rebuild the dots as images (no dot class from then on).
    void setDotImage(std::shared_ptr<platform::Image> image);
    const std::shared_ptr<platform::Image>& currentDotImage() const { return currentDotImage_; }
    void setCurrentDotImage(std::shared_ptr<platform::Image> image);
    // A zero size becomes the dot image's size, else 8 x 8 with a dot class, when read.
    platform::Size dotSize();
    void setDotSize(platform::Size size) { dotSize_ = size; }
    const std::optional<platform::Color>& dotColor() const { return dotColor_; }
    void setDotColor(std::optional<platform::Color> color) { dotColor_ = std::move(color); }
    long long spacingBetweenDots() const { return spacing_; }
    void setSpacingBetweenDots(long long spacing);
    std::shared_ptr<TAPageControlDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TAPageControlDelegate> delegate) { delegate_ = std::move(delegate); }
    long long numberOfPages() const { return pages_; }
    void setNumberOfPages(long long pages);
    long long currentPage() const { return current_; }
    void setCurrentPage(long long page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides) { hidesForSinglePage_ = hides; }
    bool shouldResizeFromCenter() const { return shouldResizeFromCenter_; }
    void setShouldResizeFromCenter(bool resize) { shouldResizeFromCenter_ = resize; }

    platform::Size sizeForNumberOfPages(long long pages);
    // updateFrame: without overriding.
    void sizeToFit();
    void updateFrame(bool overrideExistingFrame);

    // The control takes the touches of its dots.
    std::shared_ptr<platform::View> hitTest(platform::Point p) override;
    void touchesBegan(const platform::Touch& touch) override;

private:
    void resetDotViews();
    void updateDots();
    std::shared_ptr<platform::View> generateDotView();
    void updateDotFrame(const std::shared_ptr<platform::View>& dot, long long index);
    void changeActivity(bool active, long long index);
    void hideForSinglePage();

    std::vector<std::shared_ptr<platform::View>> dots_;
    DotViewClass dotViewClass_;
    std::shared_ptr<platform::Image> dotImage_, currentDotImage_;
    platform::Size dotSize_;
    std::optional<platform::Color> dotColor_;
    long long spacing_ = 8;
    std::weak_ptr<TAPageControlDelegate> delegate_;
    long long pages_ = 0, current_ = 0;
    bool hidesForSinglePage_ = false;
    bool shouldResizeFromCenter_ = true;
};
