#pragma once
// A round progress view (UAProgressView): a thin border circle and, inside it, an arc that grows
// clockwise from 12 o'clock with the progress, both in the tint colour, around a central view the
// owner gives (a label with the percentage, say). With "fill on touch" the circle fills while a
// finger is on it. The progress-changed block runs on every change. Main thread only.
#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace platform {

class RingProgressView : public View {
public:
    using ProgressChanged = std::function<void(RingProgressView& view, double progress)>;

    explicit RingProgressView(const Rect& frame = {});

    void setCentralView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& centralView() const { return centralView_; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);
    bool fillOnTouch() const { return fillOnTouch_; }
    void setFillOnTouch(bool fill) { fillOnTouch_ = fill; }
    const Color& tintColor() const { return tintColor_; }
    void setTintColor(const Color& color);
    void setProgressChangedBlock(ProgressChanged block) { progressChanged_ = std::move(block); }
    // Kept within 0 and 1; the block runs when the value changes.
    void setProgress(double progress);
    double progress() const { return progress_; }
    bool isFilled() const { return filled_; }

    void layoutSubviews() override;
    void drawContent(cairo_t* cr) const override;
    void touchesBegan(const Touch&) override;
    void touchesEnded(const Touch&) override;
    void touchesCancelled(const Touch&) override;

private:
    void setFilled(bool filled);

    std::shared_ptr<View> centralView_;
    double borderWidth_ = 1.0;
    double lineWidth_ = 2.0;
    bool fillOnTouch_ = true;
    bool filled_ = false;
    Color tintColor_;
    double progress_ = 0;
    ProgressChanged progressChanged_;
};

}  // namespace platform
