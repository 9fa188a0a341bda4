#pragma once
// The picker (UIPickerView): wheels side by side, one per component, each a column of rows of which
// the one under the middle band is selected. A finger drags a wheel, which settles on the nearest
// row when it lifts; the mouse wheel turns it a row at a time; either way the delegate hears which
// row was chosen. Choosing a row in code turns the wheel without telling the delegate, as on the
// phone. Subview 0 holds the wheels; subviews 1 and 2 are the lines above and below the middle band
// (screens hide them by position). Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace platform {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual long numberOfComponentsInPickerView(const std::shared_ptr<PickerView>& picker) = 0;
    virtual long pickerViewNumberOfRowsInComponent(const std::shared_ptr<PickerView>& picker, long component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual double pickerViewRowHeightForComponent(const std::shared_ptr<PickerView>&, long /*component*/) {
        return 32;
    }
    // 0: the components share the width equally.
    virtual double pickerViewWidthForComponent(const std::shared_ptr<PickerView>&, long /*component*/) { return 0; }
    virtual std::optional<std::string> pickerViewTitleForRow(const std::shared_ptr<PickerView>&, long /*row*/,
                                                             long /*component*/) {
        return std::nullopt;
    }
    // The view of a row; `reusingView` is the one the row had before (none the first time). None
    // here shows the row's title in a centred label.
    virtual std::shared_ptr<View> pickerViewViewForRow(const std::shared_ptr<PickerView>&, long /*row*/,
                                                       long /*component*/,
                                                       const std::shared_ptr<View>& /*reusingView*/) {
        return nullptr;
    }
    virtual void pickerViewDidSelectRow(const std::shared_ptr<PickerView>&, long /*row*/, long /*component*/) {}
};

class PickerView : public View {
public:
    explicit PickerView(const Rect& frame = {});
    ~PickerView() override;

    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PickerViewDataSource> d);
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PickerViewDelegate> d);

    long numberOfComponents() const { return static_cast<long>(wheels_.size()); }
    long numberOfRowsInComponent(long component) const;
    double rowHeightForComponent(long component) const;
    // Asks the data source and the delegate again; the selections stay where they still fit.
    void reloadAllComponents();

    // Turns the component's wheel to the row (kept within the rows); the delegate is not told.
    void selectRow(long row, long component, bool animated);
    // The row under the middle band; -1 for a component without rows.
    long selectedRowInComponent(long component) const;
    // The view showing the row, while the picker has it; none otherwise.
    std::shared_ptr<View> viewForRow(long row, long component) const;
    // The wheel of a component (a scroll view: fingers and the mouse wheel turn it).
    std::shared_ptr<ScrollView> wheelForComponent(long component) const;

    void layoutSubviews() override;

private:
    class Wheel;
    void build();
    void wheelSettled(long component);

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    std::shared_ptr<View> wheelHolder_, topLine_, bottomLine_;
    std::vector<std::shared_ptr<Wheel>> wheels_;
};

}  // namespace platform
