/*
 * Each component is a Wheel, a vertical scroll view holding one row view per row. build() asks the
 * data source and delegate for counts, heights, titles and views, reusing existing wheels and
 * rows. layoutSubviews() splits the width among the wheels, and each wheel arranges its rows
 * around the middle band. When a drag or mouse-wheel turn settles a wheel, it calls
 * wheelSettled(), which passes the selected row to the delegate.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace platform {

// One component's column of rows. The row under the middle band is the selected one: the content
// inset puts row 0 there at the top end and the last row at the bottom end.
class PickerView::Wheel : public ScrollView {
public:
    // Indexed by row number; selected is −1 whenever this is empty.
    std::vector<std::shared_ptr<View>> rows;
    // The row views the delegate made; only these are offered back to it for reuse.
    std::vector<std::shared_ptr<View>> delegateRows;
    double rowHeight = 32;
    long selected = -1;
    // Told when a finger or the mouse wheel left the wheel on a row.
    std::function<void()> onSettled;

    Wheel() { setShowsVerticalScrollIndicator(false); }

    long rowCount() const { return static_cast<long>(rows.size()); }
    // With rowHeight 32 and a top inset of 92, row 0 sits at offset −92 and row 3 at offset 4.
    double offsetForRow(long row) const { return static_cast<double>(row) * rowHeight - contentInset().top; }
    long rowAt(double offsetY) const {
        if (rows.empty() || rowHeight <= 0) return -1;
        // Rounds to the nearest row: offset 0 with inset 92 gives 92/32 = 2.875, so row 3, then
        // clamps to the rows there are.
        long row = std::lround((offsetY + contentInset().top) / rowHeight);
        return std::clamp(row, 0L, rowCount() - 1);
    }
    void place(long row) {
        selected = rows.empty() ? -1 : std::clamp(row, 0L, rowCount() - 1);
        // placing_ lets this offset through as an ordinary scroll instead of treating it as a
        // mouse-wheel turn.
        placing_ = true;
        setContentOffset({0, selected < 0 ? -contentInset().top : offsetForRow(selected)});
        placing_ = false;
    }
    // Rows and insets for the present size; the selection stays in the middle band.
    void arrange() {
        double width = bounds().width();
        for (long i = 0; i < rowCount(); ++i) {
            rows[static_cast<size_t>(i)]->setFrame({0, static_cast<double>(i) * rowHeight, width, rowHeight});
        }
        // Height 216 with rowHeight 32 gives an inset of 92 at both ends, so both the first and
        // the last row can reach the middle band.
        double inset = std::max(0.0, (bounds().height() - rowHeight) / 2);
        setContentInset({inset, 0, inset, 0});
        setContentSize({width, static_cast<double>(rowCount()) * rowHeight});
        place(selected);
    }

    void setContentOffset(Point offset, bool animated = false) override {
        // Offsets set by place(), by a drag or by a drag's end pass straight through; any other
        // change is read as a mouse-wheel turn.
        if (placing_ || isDragging() || ending_) {
            ScrollView::setContentOffset(offset, animated);
            return;
        }
        // The mouse wheel: each turn moves at least one row, in its direction.
        double delta = offset.y - contentOffset().y;
        if (delta == 0 || selected < 0) return;
        // A delta of 80 with rowHeight 32 rounds 2.5 up to 3 rows; a delta of 5 rounds to 0 and
        // still moves one row.
        long steps = std::max(1L, std::lround(std::abs(delta) / std::max(rowHeight, 1.0)));
        place(selected + (delta > 0 ? steps : -steps));
        if (onSettled) onSettled();
    }

protected:
    void dragEnded(Point translation) override {
        // ending_ covers offsets that ScrollView::dragEnded sets itself, so they are not read as
        // wheel turns.
        ending_ = true;
        ScrollView::dragEnded(translation);
        ending_ = false;
        if (selected < 0) return;
        // The wheel snaps to the row nearest where the drag left it.
        place(rowAt(contentOffset().y));
        if (onSettled) onSettled();
    }

private:
    bool placing_ = false;
    bool ending_ = false;
};

PickerView::PickerView(const Rect& frame) : View(frame) {
    wheelHolder_ = std::make_shared<View>(bounds());
    // The holder is added before the lines, so the lines are drawn above the wheels.
    addSubview(wheelHolder_);
    // The two lines that mark the middle band.
    for (auto* line : {&topLine_, &bottomLine_}) {
        *line = std::make_shared<View>();
        (*line)->setBackgroundColor(Color(0.8, 0.8, 0.82));
        (*line)->setUserInteractionEnabled(false);
        // The lines take no touches, so touches on them reach the wheels underneath.
        addSubview(*line);
    }
}

PickerView::~PickerView() = default;

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> d) {
    dataSource_ = std::move(d);
    build();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> d) {
    delegate_ = std::move(d);
    build();
}

void PickerView::reloadAllComponents() { build(); }

long PickerView::numberOfRowsInComponent(long component) const {
    if (component < 0 || component >= numberOfComponents()) return 0;
    return wheels_[static_cast<size_t>(component)]->rowCount();
}

double PickerView::rowHeightForComponent(long component) const {
    if (component < 0 || component >= numberOfComponents()) return 0;
    return wheels_[static_cast<size_t>(component)]->rowHeight;
}

void PickerView::build() {
    // weak_from_this gives an empty pointer while the picker is not owned by a shared_ptr, so
    // building waits until it is owned and has a data source.
    auto self = std::static_pointer_cast<PickerView>(weak_from_this().lock());
    auto source = dataSource();
    if (!self || !source) return;
    auto d = delegate();
    long components = std::max(0L, source->numberOfComponentsInPickerView(self));
    std::vector<std::shared_ptr<Wheel>> wheels;
    for (long c = 0; c < components; ++c) {
        // A wheel that is there already keeps its row views (they are offered back for reuse)
        // and its selection.
        auto wheel = c < numberOfComponents() ? wheels_[static_cast<size_t>(c)] : std::make_shared<Wheel>();
        // A delegate's row height is kept to at least 1; with no delegate, the wheel keeps its
        // current height, 32 at first.
        if (d) wheel->rowHeight = std::max(1.0, d->pickerViewRowHeightForComponent(self, c));
        long count = std::max(0L, source->pickerViewNumberOfRowsInComponent(self, c));
        std::vector<std::shared_ptr<View>> rows, delegateRows;
        for (long r = 0; r < count; ++r) {
            std::shared_ptr<View> old = r < wheel->rowCount() ? wheel->rows[static_cast<size_t>(r)] : nullptr;
            // A plain title label made here (before a delegate came, say) is not the delegate's to reuse.
            std::shared_ptr<View> reusable =
                std::find(wheel->delegateRows.begin(), wheel->delegateRows.end(), old) != wheel->delegateRows.end()
                    ? old
                    : nullptr;
            // When the delegate returns no view, the row falls back to a title label below.
            std::shared_ptr<View> view = d ? d->pickerViewViewForRow(self, r, c, reusable) : nullptr;
            if (view) delegateRows.push_back(view);
            if (!view) {
                // An existing label in that row is reused, and its text is replaced.
                auto label = std::dynamic_pointer_cast<Label>(old);
                if (!label) {
                    label = std::make_shared<Label>();
                    label->setTextAlignment(TextAlignment::Center);
                    label->setFont(Font::systemFontOfSize(21));
                }
                label->setText(d ? d->pickerViewTitleForRow(self, r, c) : std::nullopt);
                view = label;
            }
            rows.push_back(view);
        }
        // Row views no longer used are taken off the wheel.
        for (auto& old : wheel->rows) {
            if (std::find(rows.begin(), rows.end(), old) == rows.end()) old->removeFromSuperview();
        }
        for (auto& view : rows) {
            if (view->superview().get() != wheel.get()) wheel->addSubview(view);
        }
        wheel->rows = std::move(rows);
        wheel->delegateRows = std::move(delegateRows);
        // A wheel's first rows select row 0. A kept selection beyond a shrunken count is clamped
        // by place() during layout.
        if (wheel->selected < 0 && wheel->rowCount() > 0) wheel->selected = 0;
        std::weak_ptr<PickerView> weak = self;
        // The component index is captured, and the picker is held weakly because the wheel belongs
        // to it.
        wheel->onSettled = [weak, c] {
            if (auto picker = weak.lock()) picker->wheelSettled(c);
        };
        wheels.push_back(wheel);
    }
    // Wheels for components that no longer exist leave the holder.
    for (size_t i = wheels.size(); i < wheels_.size(); ++i) wheels_[i]->removeFromSuperview();
    wheels_ = std::move(wheels);
    for (auto& wheel : wheels_) {
        if (wheel->superview() != wheelHolder_) wheelHolder_->addSubview(wheel);
    }
    setNeedsLayout();
    // Layout runs at once, so the rows and offsets are in place when build() returns.
    layoutIfNeeded();
}

void PickerView::layoutSubviews() {
    Rect b = bounds();
    wheelHolder_->setFrame(b);
    auto self = std::static_pointer_cast<PickerView>(weak_from_this().lock());
    auto d = delegate();
    // Components the delegate gives a width take it; the others share what is left.
    double given = 0;
    long shares = 0;
    std::vector<double> widths;
    for (long c = 0; c < numberOfComponents(); ++c) {
        // For example, a width of 320 with component widths 100, 0 and 0 gives the two unset
        // components 110 each.
        double w = d && self ? std::max(0.0, d->pickerViewWidthForComponent(self, c)) : 0;
        widths.push_back(w);
        if (w > 0) {
            given += w;
        } else {
            ++shares;
        }
    }
    // When the given widths exceed the bounds, the remaining components get a width of 0.
    double share = shares > 0 ? std::max(0.0, b.width() - given) / static_cast<double>(shares) : 0;
    double x = 0;
    for (long c = 0; c < numberOfComponents(); ++c) {
        double w = widths[static_cast<size_t>(c)] > 0 ? widths[static_cast<size_t>(c)] : share;
        auto& wheel = wheels_[static_cast<size_t>(c)];
        wheel->setFrame({x, 0, w, b.height()});
        wheel->arrange();
        x += w;
    }
    // The band lines follow the first component's row height. With height 216 and band 32, they
    // sit at 92 and 124.
    double band = numberOfComponents() > 0 ? wheels_.front()->rowHeight : 32;
    double top = std::round((b.height() - band) / 2);
    topLine_->setFrame({0, top, b.width(), 0.5});
    bottomLine_->setFrame({0, top + band, b.width(), 0.5});
}

void PickerView::selectRow(long row, long component, bool) {
    if (component < 0 || component >= numberOfComponents()) return;
    // place() clamps the row; the delegate is not told, only a settling wheel does that.
    wheels_[static_cast<size_t>(component)]->place(row);
}

long PickerView::selectedRowInComponent(long component) const {
    if (component < 0 || component >= numberOfComponents()) return -1;
    return wheels_[static_cast<size_t>(component)]->selected;
}

std::shared_ptr<View> PickerView::viewForRow(long row, long component) const {
    if (component < 0 || component >= numberOfComponents()) return nullptr;
    const auto& rows = wheels_[static_cast<size_t>(component)]->rows;
    if (row < 0 || row >= static_cast<long>(rows.size())) return nullptr;
    return rows[static_cast<size_t>(row)];
}

std::shared_ptr<ScrollView> PickerView::wheelForComponent(long component) const {
    if (component < 0 || component >= numberOfComponents()) return nullptr;
    return wheels_[static_cast<size_t>(component)];
}

void PickerView::wheelSettled(long component) {
    auto self = std::static_pointer_cast<PickerView>(shared_from_this());
    // The delegate is handed the wheel's selection after place() has settled it.
    if (auto d = delegate()) d->pickerViewDidSelectRow(self, selectedRowInComponent(component), component);
}

}  // namespace platform
