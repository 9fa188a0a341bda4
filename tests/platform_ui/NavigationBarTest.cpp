// The navigation bar's title among its items: centred on the bar while they leave it room, moved
// into the room between them when an item reaches under it.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"

namespace {

using platform::BarButtonItem;
using platform::Rect;

// A custom view keeps the place its frame gives it.
std::shared_ptr<BarButtonItem> customItem(double x, double width) {
    // The container sits at x with the given width and the full bar height; its label starts 60
    // points in, so the text lies inside the item's frame.
    auto view = std::make_shared<platform::View>(Rect{x, 0, width, 44});
    auto label = std::make_shared<platform::Label>(Rect{60, 0, width - 60, 44});
    label->setText("Add device");
    view->addSubview(label);
    return BarButtonItem::withCustomView(view);
}

// Each case checks two rules: the title's ink is within 1 point of the bar's centre only when the
// case says so, and it never overlaps another subview of the bar.
TEST(NavigationBarTest, TheTitleKeepsClearOfTheItems) {
    struct Case {
        const char* name;
        std::shared_ptr<BarButtonItem> left, right;
        bool centred;
    };
    // The custom-view cases are 187.5 wide, half the bar, so a centred title would run under them
    // and must move into the free half.
    const Case cases[] = {
        {"no items", nullptr, nullptr, true},
        {"a narrow button on each side", BarButtonItem::withTitle("Back", platform::BarButtonItemStyle::Plain, {}, {}),
         BarButtonItem::withTitle("Edit", platform::BarButtonItemStyle::Plain, {}, {}), true},
        {"a custom view half the bar wide on the left", customItem(0, 187.5), nullptr, false},
        {"the same on the right", nullptr, customItem(187.5, 187.5), false},
    };
    for (const auto& c : cases) {
        auto shared = std::make_shared<platform::NavigationBar>();
        auto& bar = *shared;
        auto item = std::make_shared<platform::NavigationItem>();
        item->setTitle("Add device");
        item->setLeftBarButtonItem(c.left);
        item->setRightBarButtonItem(c.right);
        bar.showItem(item, nullptr, nullptr);
        // Layout must run before the label is read, or the title has no placement yet.
        bar.layoutIfNeeded();
        auto title = bar.titleLabel();
        auto placed = title->textPlacement();
        // placed.ink is in the label's own coordinates; converting it to the bar lets it be
        // compared with bar.bounds() and with the items' frames.
        Rect ink = title->convertRectToView(placed.ink, &bar);
        // The title must fit whole in every case, so moving it is the only way to stay clear of
        // the items.
        EXPECT_FALSE(placed.shortened) << c.name;
        EXPECT_EQ(std::abs(ink.midX() - bar.bounds().midX()) < 1, c.centred) << c.name << ": at " << ink.midX();
        for (const auto& sub : bar.subviews()) {
            // The title label is itself one of the bar's subviews and always meets its own ink, so
            // it is skipped.
            if (sub == title) continue;
            EXPECT_TRUE(sub->frame().intersection(ink).isEmpty()) << c.name << ": the title runs under an item";
        }
    }
}

}  // namespace
