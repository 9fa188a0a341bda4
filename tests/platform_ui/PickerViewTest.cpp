// The picker's wheels: rows from the data source, the middle band's row, turning by finger and by
// the mouse wheel, choosing in code without telling the delegate, and the row views it hands back.
#include <gtest/gtest.h>

#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollPan.h"
#include "platform/ui/ViewController.h"
#include "tests/support/ScreenHarness.h"

namespace {

using platform::PickerView;
using platform::Rect;

class Hours : public platform::PickerViewDataSource, public platform::PickerViewDelegate {
public:
    long numberOfComponentsInPickerView(const std::shared_ptr<PickerView>&) override { return 2; }
    long pickerViewNumberOfRowsInComponent(const std::shared_ptr<PickerView>&, long component) override {
        return component == 0 ? 12 : 60;
    }
    double pickerViewRowHeightForComponent(const std::shared_ptr<PickerView>&, long) override { return 60; }
    std::optional<std::string> pickerViewTitleForRow(const std::shared_ptr<PickerView>&, long row,
                                                     long component) override {
        return (component == 0 ? "h" : "m") + std::to_string(row);
    }
    void pickerViewDidSelectRow(const std::shared_ptr<PickerView>&, long row, long component) override {
        chosen.emplace_back(component, row);
    }
    std::vector<std::pair<long, long>> chosen;
};

class PickerViewTest : public testsupport::ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        auto vc = std::make_shared<platform::ViewController>();
        show(vc);
        picker = std::make_shared<PickerView>(Rect{0, 100, 375, 216});
        vc->view()->addSubview(picker);
        picker->setDataSource(hours);
        picker->setDelegate(hours);
        window()->layoutIfNeeded();
    }
    std::shared_ptr<Hours> hours = std::make_shared<Hours>();
    std::shared_ptr<PickerView> picker;
};

TEST_F(PickerViewTest, RowsComeFromTheDataSourceAndTheFirstRowsStartInTheBand) {
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 12);
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 60);
    EXPECT_EQ(picker->numberOfRowsInComponent(2), 0);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    auto label = std::dynamic_pointer_cast<platform::Label>(picker->viewForRow(5, 1));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "m5");
    EXPECT_FALSE(picker->viewForRow(12, 0));
    // Row 0 of each wheel sits in the middle band, which the two lines frame.
    auto row = picker->viewForRow(0, 0)->convertRectToView(picker->viewForRow(0, 0)->bounds(), picker.get());
    EXPECT_EQ(row.minY(), 78);
    ASSERT_GE(picker->subviews().size(), 3u);
    EXPECT_EQ(picker->subviews()[1]->frame().minY(), 78);
    EXPECT_EQ(picker->subviews()[2]->frame().minY(), 138);
    EXPECT_TRUE(showsText("h0"));
}

TEST_F(PickerViewTest, AFingerTurnsAWheelToARowAndTheDelegateHears) {
    ASSERT_TRUE(turnPicker(picker, 1, 30));
    EXPECT_EQ(picker->selectedRowInComponent(1), 30);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    ASSERT_FALSE(hours->chosen.empty());
    EXPECT_EQ(hours->chosen.back(), (std::pair<long, long>{1, 30}));
    // A drag that ends between rows settles on the nearer one.
    auto wheel = picker->wheelForComponent(0);
    auto b = wheel->bounds();
    drag(wheel, {b.midX(), b.midY()}, {b.midX(), b.midY() - 100});
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(hours->chosen.back(), (std::pair<long, long>{0, 2}));
    // Past the ends it stays on the last row.
    for (int i = 0; i < 4; ++i) {
        b = wheel->bounds();  // the bounds move with the content
        drag(wheel, {b.midX(), b.maxY() - 2}, {b.midX(), b.minY() + 2});
    }
    EXPECT_EQ(picker->selectedRowInComponent(0), 11);
    EXPECT_FALSE(turnPicker(picker, 0, 12)) << "no such row";
}

TEST_F(PickerViewTest, TheMouseWheelTurnsARowAtATime) {
    auto wheel = picker->wheelForComponent(1);
    ASSERT_EQ(platform::ScrollPan::scrollViewFor(picker->viewForRow(0, 1)), wheel);
    platform::ScrollPan::scrollBy(*wheel, {0, 10});
    EXPECT_EQ(picker->selectedRowInComponent(1), 1);
    platform::ScrollPan::scrollBy(*wheel, {0, 180});
    EXPECT_EQ(picker->selectedRowInComponent(1), 4);
    platform::ScrollPan::scrollBy(*wheel, {0, -10});
    EXPECT_EQ(picker->selectedRowInComponent(1), 3);
    EXPECT_EQ(hours->chosen.back(), (std::pair<long, long>{1, 3}));
    EXPECT_EQ(hours->chosen.size(), 3u);
}

TEST_F(PickerViewTest, ChoosingInCodeTurnsTheWheelQuietlyWithinItsRows) {
    picker->selectRow(7, 0, true);
    picker->selectRow(99, 1, true);
    EXPECT_EQ(picker->selectedRowInComponent(0), 7);
    EXPECT_EQ(picker->selectedRowInComponent(1), 59);
    EXPECT_TRUE(hours->chosen.empty());
    auto row = picker->viewForRow(7, 0)->convertRectToView(picker->viewForRow(7, 0)->bounds(), picker.get());
    EXPECT_EQ(row.minY(), 78);
    // A reload keeps the selection and offers the row views back.
    auto before = picker->viewForRow(3, 1);
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), 7);
    EXPECT_EQ(picker->viewForRow(3, 1), before);
    picker->selectRow(0, 5, false);  // no such component: nothing
    EXPECT_EQ(picker->selectedRowInComponent(5), -1);
}

// A delegate that makes its own row views: it is offered back only views it made, never the plain
// title labels the picker drew before it came.
class OwnRows : public Hours {
public:
    std::shared_ptr<platform::View> pickerViewViewForRow(const std::shared_ptr<PickerView>&, long row, long component,
                                                         const std::shared_ptr<platform::View>& reusing) override {
        if (reusing) {
            bool mine = std::find(made.begin(), made.end(), reusing) != made.end();
            EXPECT_TRUE(mine) << "row " << row << " of wheel " << component;
            if (mine) ++reused;
        }
        auto label = std::dynamic_pointer_cast<platform::Label>(reusing);
        if (!label || std::find(made.begin(), made.end(), reusing) == made.end()) {
            label = std::make_shared<platform::Label>();
            label->setFont(platform::Font::boldSystemFontOfSize(18));
            made.push_back(label);
        }
        label->setText(pickerViewTitleForRow(nullptr, row, component));
        return label;
    }
    std::vector<std::shared_ptr<platform::View>> made;
    int reused = 0;
};

TEST_F(PickerViewTest, ADelegatesRowViewsAreItsOwnAndOnlyThoseAreOfferedBack) {
    auto other = std::make_shared<PickerView>(Rect{0, 100, 375, 216});
    auto own = std::make_shared<OwnRows>();
    // The data source first, as a screen sets it: the picker draws plain titles until the delegate comes.
    other->setDataSource(own);
    other->setDelegate(own);
    for (long row : {0L, 5L, 59L}) {
        auto label = std::dynamic_pointer_cast<platform::Label>(other->viewForRow(row, 1));
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->font().isBold()) << row;
        EXPECT_EQ(label->font().pointSize(), 18) << row;
    }
    EXPECT_EQ(own->made.size(), 72u);
    EXPECT_EQ(own->reused, 0);
    other->reloadAllComponents();
    EXPECT_EQ(own->reused, 72);
    EXPECT_EQ(own->made.size(), 72u);
}

}  // namespace
