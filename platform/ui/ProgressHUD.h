#pragma once
// The progress overlay (MBProgressHUD): a rounded box over a view with an activity ring or a custom
// view, a label and a details label; it hides on request or by itself after a delay measured on the
// process clock.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace platform {

class Timer;

enum class ProgressHUDMode { Indeterminate, CustomView, Text };

// Posted (object: the overlay) on the main thread when an overlay starts showing, so that what
// watches the screen can follow its messages. The texts are usually set just after the overlay
// shows: read them after the current main-queue task.
namespace ProgressHUDNotification {
inline constexpr const char* DidShow = "ProgressHUDDidShowNotification";
}  // namespace ProgressHUDNotification

class ProgressHUD : public View {
public:
    explicit ProgressHUD(const Rect& frame);
    ~ProgressHUD() override;
    // A new overlay covering `view`, shown.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(const std::shared_ptr<View>& view, bool animated);
    // The topmost overlay directly in `view`, or none.
    static std::shared_ptr<ProgressHUD> HUDForView(const std::shared_ptr<View>& view);
    // Hides the topmost overlay in `view`; whether there was one.
    static bool hideHUDForView(const std::shared_ptr<View>& view, bool animated);

    ProgressHUDMode mode() const { return mode_; }
    void setMode(ProgressHUDMode m) { mode_ = m, setNeedsLayout(); }
    std::string labelText() const { return label_->text().value_or(""); }
    void setLabelText(const std::string& t) { label_->setText(t), setNeedsLayout(); }
    std::string detailsLabelText() const { return details_->text().value_or(""); }
    void setDetailsLabelText(const std::string& t) { details_->setText(t), setNeedsLayout(); }
    void setLabelFont(const Font& f) { label_->setFont(f), setNeedsLayout(); }
    void setDetailsLabelFont(const Font& f) { details_->setFont(f), setNeedsLayout(); }
    const Font& detailsLabelFont() const { return details_->font(); }
    std::shared_ptr<View> customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> v);
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool r) { removeOnHide_ = r; }
    bool dimBackground() const { return dimBackground_; }
    void setDimBackground(bool d) { dimBackground_ = d; }

    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, double afterDelay);
    // Whether it is showing (not yet hidden).
    bool isShowing() const { return showing_; }

    void layoutSubviews() override;
    void drawContent(cairo_t* cr) const override;
    // The rounded box, in the overlay's bounds.
    Rect boxRect() const { return box_; }

private:
    void cancelDelayedHide();
    ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
    std::shared_ptr<Label> label_, details_;
    std::shared_ptr<View> customView_;
    bool removeOnHide_ = false, dimBackground_ = false, showing_ = false;
    std::shared_ptr<Timer> hideTimer_;
    Rect box_, indicatorRect_;
};

}  // namespace platform
