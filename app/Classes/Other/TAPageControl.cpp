/*
 * Lays out the row of page dots and drives their state. Each setter that changes the dots' look or
 * count calls resetDotViews. That removes every dot and rebuilds the row through updateDots: one
 * view per page from generateDotView, each placed by updateDotFrame. The current dot is then
 * activated and the single-page hiding applied. Touches anywhere on the control are matched
 * against the dot frames and passed to the delegate.
 */
#include "app/Classes/Other/TAPageControl.h"

#include "app/Classes/Other/TAAnimatedDotView.h"
#include "platform/Log.h"
#include "platform/ui/ImageView.h"

TAPageControl::TAPageControl(const platform::Rect& frame) : platform::Control(frame) { initialization(); }

// The defaults go through the setters, so each one rebuilds the dots; with zero pages those
// rebuilds add nothing.
void TAPageControl::initialization() {
    setDotViewClass(dotClass<TAAnimatedDotView>());
    setSpacingBetweenDots(8);
    setNumberOfPages(0);
    setCurrentPage(0);
    setHidesForSinglePage(false);
    setShouldResizeFromCenter(true);
}

void TAPageControl::setDotViewClass(DotViewClass dotClass) {
    dotViewClass_ = std::move(dotClass);
    // Zeroed so the next dotSize read picks the size that suits the new class or image.
    dotSize_ = {};
    resetDotViews();
}

void TAPageControl::setDotImage(std::shared_ptr<platform::Image> image) {
    dotImage_ = std::move(image);
    resetDotViews();
    // The class is cleared after the image is stored, so new dots become image views and the
    // zeroed size is then read from the image.
    setDotViewClass(nullptr);
}

void TAPageControl::setCurrentDotImage(std::shared_ptr<platform::Image> image) {
    currentDotImage_ = std::move(image);
    resetDotViews();
    setDotViewClass(nullptr);
}

platform::Size TAPageControl::dotSize() {
    // Example: a 12 x 6 dot image gives 12 x 6. With no image but a dot class, the size is 8 x 8.
    // With neither, a zero size stays zero.
    if (dotImage_ && dotSize_ == platform::Size{}) {
        dotSize_ = dotImage_->size();
    } else if (dotViewClass_ && dotSize_ == platform::Size{}) {
        dotSize_ = kDefaultDotSize;
    }
    return dotSize_;
}

void TAPageControl::setSpacingBetweenDots(long long spacing) {
    spacing_ = spacing;
    resetDotViews();
}

void TAPageControl::setNumberOfPages(long long pages) {
    pages_ = pages;
    resetDotViews();
}

void TAPageControl::setCurrentPage(long long page) {
    // With no pages, or the same page, only the index is stored. Otherwise the old dot is
    // deactivated before the new one is activated.
    if (pages_ == 0 || page == current_) {
        current_ = page;
        return;
    }
    changeActivity(false, current_);
    current_ = page;
    changeActivity(true, current_);
}

platform::Size TAPageControl::sizeForNumberOfPages(long long pages) {
    auto dot = dotSize();
    // Example: 5 dots of width 8 with spacing 8 need 5 * 16 - 8 = 72 points, with no spacing after
    // the last dot.
    return {pages * (dot.width + spacing_) - spacing_, dot.height};
}

void TAPageControl::sizeToFit() { updateFrame(false); }

void TAPageControl::updateFrame(bool overrideExistingFrame) {
    auto centre = center();
    auto needed = sizeForNumberOfPages(pages_);
    auto f = frame();
    // A frame that is already large enough is kept unless overrideExistingFrame is set; the dots
    // are still laid out again.
    if (!overrideExistingFrame && f.width() >= needed.width && f.height() >= needed.height) {
        resetDotViews();
        return;
    }
    setFrame({f.minX(), f.minY(), needed.width, needed.height});
    // The centre was captured before setFrame, so the resized control stays centred where it was.
    if (shouldResizeFromCenter_) setCenter(centre);
    resetDotViews();
}

void TAPageControl::resetDotViews() {
    for (auto& dot : dots_) dot->removeFromSuperview();
    dots_.clear();
    updateDots();
}

void TAPageControl::updateDots() {
    // With no pages the row stays empty and the hidden state is not recomputed.
    if (pages_ == 0) return;
    for (long long i = 0; i < pages_; ++i) {
        std::shared_ptr<platform::View> dot;
        if (i < static_cast<long long>(dots_.size())) {
            dot = dots_[static_cast<size_t>(i)];
        } else {
            dot = generateDotView();
        }
        updateDotFrame(dot, i);
    }
    // The dot classes shown here start inactive, so only the current dot needs a change.
    changeActivity(true, current_);
    hideForSinglePage();
}

std::shared_ptr<platform::View> TAPageControl::generateDotView() {
    auto size = dotSize();
    platform::Rect frame{0, 0, size.width, size.height};
    std::shared_ptr<platform::View> dot;
    if (dotViewClass_) {
        dot = dotViewClass_(frame);
        // A colour set on the control reaches only animated dots; other dot classes keep their own
        // colours.
        if (auto animated = std::dynamic_pointer_cast<TAAnimatedDotView>(dot); animated && dotColor_) {
            animated->setDotColor(*dotColor_);
        }
    } else {
        // Without a dot class, each dot is an image view of dotImage_ sized to dotSize.
        auto image = std::make_shared<platform::ImageView>(dotImage_);
        image->setFrame(frame);
        dot = image;
    }
    addSubview(dot);
    dots_.push_back(dot);
    dot->setUserInteractionEnabled(true);
    return dot;
}

void TAPageControl::updateDotFrame(const std::shared_ptr<platform::View>& dot, long long index) {
    auto size = dotSize();
    // Example: in a frame 100 wide with 5 dots of 8 and spacing 8 (a 72-point row), dot 0 sits at
    // x 14 and dot 2 at 32 + 14 = 46.
    double x = index * (size.width + spacing_) + (frame().width() - sizeForNumberOfPages(pages_).width) / 2;
    double y = (frame().height() - size.height) / 2;
    // The frame of a dot grown by its active scale stays centred on the same point.
    auto transform = dot->transform();
    dot->setTransform(platform::ScaleTransform::identity());
    dot->setFrame({x, y, size.width, size.height});
    dot->setTransform(transform);
}

void TAPageControl::changeActivity(bool active, long long index) {
    // Indices outside the built dots are ignored, such as a current page past the page count.
    if (index < 0 || index >= static_cast<long long>(dots_.size())) return;
    auto dot = dots_[static_cast<size_t>(index)];
    if (dotViewClass_) {
        if (auto abstract = std::dynamic_pointer_cast<TAAbstractDotView>(dot)) {
            abstract->changeActivityState(active);
        } else {
            platform::Log::write(
                "Custom view : dot view must implement an 'changeActivityState' method or you can subclass "
                "TAAbstractDotView to help you.");
        }
    } else if (dotImage_ && currentDotImage_) {
        if (auto image = std::dynamic_pointer_cast<platform::ImageView>(dot)) {
            image->setImage(active ? currentDotImage_ : dotImage_);
        }
    }
}

// Hidden only when there is exactly one dot and the flag is on. Changing the flag alone does not
// recompute this until the dots are rebuilt.
void TAPageControl::hideForSinglePage() { setHidden(dots_.size() == 1 && hidesForSinglePage_); }

std::shared_ptr<platform::View> TAPageControl::hitTest(platform::Point p) {
    auto hit = platform::Control::hitTest(p);
    // Any hit inside, dots included, returns the control itself, so touchesBegan here receives
    // taps on the dots.
    return hit ? shared_from_this() : nullptr;
}

void TAPageControl::touchesBegan(const platform::Touch& touch) {
    platform::Control::touchesBegan(touch);
    // The point is in the control's coordinates, the same space as the dot frames. Only the first
    // dot containing it is reported; a touch between dots reports nothing.
    auto p = touch.locationInView(this);
    for (size_t i = 0; i < dots_.size(); ++i) {
        if (!dots_[i]->frame().contains(p)) continue;
        if (auto d = delegate()) {
            d->TAPageControl(std::static_pointer_cast<TAPageControl>(shared_from_this()), static_cast<long long>(i));
        }
        return;
    }
}
