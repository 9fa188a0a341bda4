/*
 * Builds and lays out one table row. The constructor stacks a hidden selected background, the
 * content view with the image and labels, and a hidden separator, and layoutSubviews places all of
 * them on each pass from the bounds, the accessory and the swipe offset. Swipe buttons sit in an
 * actions view just past the right edge, and setSwipeOffset slides the content and the buttons
 * left together, clamped to the buttons' total width. On touch, hitTest sends taps on plain
 * content to the cell itself, and touchesEnded reports a still tap to the owning table through
 * cellWasTapped.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/DrawingView.h"
#include "platform/ui/TableView.h"

namespace platform {
namespace {

constexpr double kMargin = 15;

// An open angle pointing right, 6 points wide and 12 high, drawn 2 points left of the accessory's
// centre.
void drawChevron(cairo_t* cr, const Rect& b) {
    double x = b.midX() - 2, y = b.midY();
    cairo_set_source_rgb(cr, 199 / 255.0, 199 / 255.0, 204 / 255.0);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, x - 3, y - 6);
    cairo_line_to(cr, x + 3, y);
    cairo_line_to(cr, x - 3, y + 6);
    cairo_stroke(cr);
}

}  // namespace

// The 320 by 44 frame only holds until the table gives the cell its row's frame.
TableViewCell::TableViewCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::whiteColor());
    selectedBackground_ = std::make_shared<View>();
    selectedBackground_->setBackgroundColor(Color(217 / 255.0, 217 / 255.0, 217 / 255.0));
    selectedBackground_->setUserInteractionEnabled(false);
    selectedBackground_->setHidden(true);
    // Added first, so the selected look lies below the content view; a background view is later
    // inserted at index 0, below it.
    addSubview(selectedBackground_);
    contentView_ = std::make_shared<View>();
    addSubview(contentView_);
    imageView_ = std::make_shared<ImageView>();
    contentView_->addSubview(imageView_);
    textLabel_ = std::make_shared<Label>();
    contentView_->addSubview(textLabel_);
    // Only Value1 gets a detail label; for Default it stays null, and layoutSubviews skips it.
    if (style_ == TableViewCellStyle::Value1) {
        detailTextLabel_ = std::make_shared<Label>();
        detailTextLabel_->setTextColor(Color(142 / 255.0, 142 / 255.0, 147 / 255.0));
        detailTextLabel_->setTextAlignment(TextAlignment::Right);
        contentView_->addSubview(detailTextLabel_);
    }
    separator_ = std::make_shared<View>();
    separator_->setBackgroundColor(Color(200 / 255.0, 199 / 255.0, 204 / 255.0));
    separator_->setUserInteractionEnabled(false);
    // Hidden until the table calls setSeparatorHidden.
    separator_->setHidden(true);
    addSubview(separator_);
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType t) {
    accessoryType_ = t;
    // None removes the accessory view; any other type keeps the single chevron view, which is
    // created only the first time.
    if (t == TableViewCellAccessoryType::None) {
        if (accessory_) accessory_->removeFromSuperview();
        accessory_.reset();
    } else if (!accessory_) {
        accessory_ = std::make_shared<DrawingView>(drawChevron);
        addSubview(accessory_);
    }
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Index 0 keeps it beneath the selected background and the content.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    // The animated flag is ignored; the grey look shows only when selected and the selection style
    // is not None.
    selectedBackground_->setHidden(!selected || selectionStyle_ == TableViewCellSelectionStyle::None);
}

void TableViewCell::prepareForReuse() { setSelected(false); }

void TableViewCell::setEditActionButtons(std::vector<std::shared_ptr<Button>> buttons) {
    if (actionsView_) actionsView_->removeFromSuperview();
    actionsView_.reset();
    actionButtons_ = std::move(buttons);
    // New buttons always start closed.
    swipeOffset_ = 0;
    if (!actionButtons_.empty()) {
        actionsView_ = std::make_shared<View>();
        // Right to left: the first button at the edge.
        for (auto it = actionButtons_.rbegin(); it != actionButtons_.rend(); ++it) actionsView_->addSubview(*it);
        addSubview(actionsView_);
    }
    // The buttons wait outside the cell until the content slides.
    setClipsToBounds(!actionButtons_.empty());
    setNeedsLayout();
    // Laid out at once, so the buttons have frames before the table reads editActionsWidth.
    layoutIfNeeded();
}

double TableViewCell::editActionsWidth() const {
    double width = 0;
    for (auto& b : actionButtons_) width += b->frame().width();
    return width;
}

void TableViewCell::setSwipeOffset(double offset) {
    // Example: buttons 80 and 60 wide give a total of 140, so an offset of -200 becomes -140 and
    // +10 becomes 0.
    swipeOffset_ = std::clamp(offset, -editActionsWidth(), 0.0);
    setNeedsLayout();
    layoutIfNeeded();
}

void TableViewCell::setSeparatorHidden(bool hidden) {
    separator_->setHidden(hidden);
    setNeedsLayout();
}

void TableViewCell::layoutSubviews() {
    Rect b = bounds();
    double w = b.width(), h = b.height();
    if (backgroundView_) backgroundView_->setFrame({0, 0, w, h});
    selectedBackground_->setFrame({0, 0, w, h});
    // The accessory takes 33 points off the right: a width of 320 leaves content 287 wide and puts
    // the accessory at x 287.
    double contentWidth = accessory_ ? std::max(0.0, w - kAccessoryWidth) : w;
    contentView_->setFrame({swipeOffset_, 0, contentWidth, h});
    if (actionsView_) {
        double total = editActionsWidth(), x = total;
        // At offset 0 the actions view starts right at the cell's right edge and is clipped away;
        // at -140 with a total of 140 it ends flush with that edge.
        actionsView_->setFrame({w + swipeOffset_, 0, total, h});
        // Buttons are placed from the actions view's right end leftwards: widths 80 then 60 put
        // the first at x 60 and the second at x 0.
        for (auto& b : actionButtons_) {
            double bw = b->frame().width();
            x -= bw;
            b->setFrame({x, 0, bw, h});
        }
    }
    if (accessory_) accessory_->setFrame({contentWidth, 0, kAccessoryWidth, h});
    separator_->setFrame({kMargin, h - 0.5, std::max(0.0, w - kMargin), 0.5});
    // The phone's standard layout: image at the left margin, then the text, the detail at the
    // right margin.
    double x = kMargin;
    if (auto image = imageView_->image()) {
        Size s = image->size();
        imageView_->setFrame({kMargin, (h - s.height) / 2, s.width, s.height});
        // The text starts one margin after the image.
        x = kMargin + s.width + kMargin;
    } else {
        imageView_->setFrame({});
    }
    double right = contentWidth - kMargin;
    if (detailTextLabel_) {
        Size s = detailTextLabel_->sizeThatFits({std::max(0.0, right - x), h});
        // Measured and drawn widths differ by a fraction at the screen's scale: room for it, so the
        // detail is not cut short.
        if (s.width > 0) s.width = std::min(std::ceil(s.width) + 2, std::max(0.0, right - x));
        detailTextLabel_->setFrame({right - s.width, 0, s.width, h});
        // Example: right 272 (content 287 minus 15) and a detail 50 wide put the detail at x 222
        // and end the text at 214.5. An empty detail leaves no gap.
        right -= s.width + (s.width > 0 ? kMargin / 2 : 0);
    }
    textLabel_->setFrame({x, 0, std::max(0.0, right - x), h});
    // Subviews added by a subclass or the program lie above the cell's own ones.
    if (subviews().back() != separator_) bringSubviewToFront(separator_);
}

std::shared_ptr<View> TableViewCell::hitTest(Point p) {
    auto hit = View::hitTest(p);
    // Nothing hit, or the cell itself: returned as it is.
    if (!hit || hit.get() == this) return hit;
    // Plain content takes no touches of its own: a tap on it selects the row, as the table's
    // recogniser does on the phone. Controls and views with recognisers keep theirs.
    for (auto v = hit; v && v.get() != this; v = v->superview()) {
        if (std::dynamic_pointer_cast<Control>(v) || !v->gestureRecognizers().empty()) return hit;
    }
    // The cell takes the touch, so its own touch methods decide on the tap.
    return shared_from_this();
}

void TableViewCell::touchesBegan(const Touch& touch) {
    touchStart_ = touch.location;
    touchMoved_ = false;
}

void TableViewCell::touchesMoved(const Touch& touch) {
    // More than 10 points from the start marks the touch as moved; only the next touchesBegan
    // clears the mark.
    if (std::hypot(touch.location.x - touchStart_.x, touch.location.y - touchStart_.y) > 10) touchMoved_ = true;
}

void TableViewCell::touchesEnded(const Touch& touch) {
    // A finger lifted outside the cell, or after moving, selects nothing, and neither does a cell
    // whose table is gone.
    if (touchMoved_ || !pointInside(touch.locationInView(this))) return;
    if (auto table = table_.lock()) table->cellWasTapped(*this);
}

}  // namespace platform
