#pragma once
// The section index of a table: its titles in a column along the right edge, centred in the height;
// a tap on a title reports its position.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

class TableIndexView : public View {
public:
    static constexpr double kTitleHeight = 14;
    using Tapped = std::function<void(long index)>;
    explicit TableIndexView(Tapped tapped);

    const std::vector<std::string>& titles() const { return titles_; }
    void setTitles(std::vector<std::string> titles) { titles_ = std::move(titles); }
    // Where title `index` is drawn, in this view's bounds.
    Rect rectForTitleAtIndex(long index) const;
    // The title under `p` (bounds coordinates), -1 when none.
    long indexAtPoint(Point p) const;

    void drawContent(cairo_t* cr) const override;
    void touchesEnded(const Touch& touch) override;

private:
    double titlesTop() const;
    Tapped tapped_;
    std::vector<std::string> titles_;
};

}  // namespace platform
