#pragma once
// A row of the sign-in form: an icon, a text field on a rounded background, inset from the
// table's edges.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

class LHLoginCell : public platform::TableViewCell {
public:
    LHLoginCell(platform::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    std::weak_ptr<platform::TextField> textField;

    void layoutSubviews() override;
    // The cell keeps clear of the table's sides and of its neighbours.
    void setFrame(const platform::Rect& frame) override;

private:
    std::shared_ptr<platform::TextField> field_;
};
