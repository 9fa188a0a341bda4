#pragma once
// Table cells (UITableViewCell): a row of a table with a content view holding an image and one or
// two labels, an accessory mark, a background view and a selected look. Cells are reused by their
// identifier; a tap on their plain content selects the row, while controls in them keep their own
// touches.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace platform {

class TableView;
class Button;

// Default: image and one label. Value1: a label on the left and a grey detail label on the right.
enum class TableViewCellStyle { Default, Value1 };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellAccessoryType { None, DisclosureIndicator };

class TableViewCell : public View {
public:
    static constexpr double kAccessoryWidth = 33;
    TableViewCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    TableViewCellStyle style() const { return style_; }
    const std::optional<std::string>& reuseIdentifier() const { return reuseIdentifier_; }
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
    // None for the default style.
    const std::shared_ptr<Label>& detailTextLabel() const { return detailTextLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType t);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    // Called when the table hands the cell out again from its reuse pool.
    virtual void prepareForReuse();

    // The buttons of a swiped row, which slide in from the right edge as the content slides left by
    // -offset; the first button lies at the edge. The table sets them; none removes them.
    void setEditActionButtons(std::vector<std::shared_ptr<Button>> buttons);
    const std::vector<std::shared_ptr<Button>>& editActionButtons() const { return actionButtons_; }
    double editActionsWidth() const;
    void setSwipeOffset(double offset);
    double swipeOffset() const { return swipeOffset_; }

    void layoutSubviews() override;
    std::shared_ptr<View> hitTest(Point p) override;
    // A finger that wandered off its start selects nothing.
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;

private:
    friend class TableView;
    void setTable(std::weak_ptr<TableView> table) { table_ = std::move(table); }
    void setSeparatorHidden(bool hidden);

    TableViewCellStyle style_;
    std::optional<std::string> reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_, detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> backgroundView_, selectedBackground_, accessory_, separator_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    bool selected_ = false;
    std::weak_ptr<TableView> table_;
    std::vector<std::shared_ptr<Button>> actionButtons_;
    std::shared_ptr<View> actionsView_;
    double swipeOffset_ = 0;
    Point touchStart_;
    bool touchMoved_ = false;
};

}  // namespace platform
