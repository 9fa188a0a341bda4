/*
 * Builds a row of the sign-in form: a clear cell with a stretched rounded image behind it, the
 * built-in image view as an icon and a text field beside it. The cell holds the field strongly in
 * field_ and hands it out weakly as textField. setFrame shrinks any frame the table assigns.
 */
#include "app/Classes/Login/LHLoginCell.h"

#include "app/Classes/Other/UIImage+LH.h"
#include "platform/ui/ImageView.h"

LHLoginCell::LHLoginCell(platform::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : platform::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    // The field's rounded frame is drawn once, small: stretched by its middle, its ends keep their
    // shape at any width.
    setBackgroundView(std::make_shared<platform::ImageView>(LH::resizedImageWithName("APP-01_05")));
    setBackgroundColor(platform::Color::clearColor());
    field_ = std::make_shared<platform::TextField>();
    field_->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    field_->setReturnKeyType(platform::ReturnKeyType::Done);
    contentView()->addSubview(field_);
    textField = field_;
}

void LHLoginCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    double w = bounds().width(), h = bounds().height();
    // The icon is an h×h square. The field starts 10 points after it and ends 5 points short of
    // the right edge, so a 315×50 cell gives x 60 and width 250.
    imageView()->setFrame({0, 0, h, h});
    field_->setFrame({h + 10, 0, w - h - 15, h});
}

void LHLoginCell::setFrame(const platform::Rect& frame) {
    // The frame is inset 30 on each side and 5 top and bottom, so a 375×60 row becomes 315×50 at
    // (30, 5).
    platform::TableViewCell::setFrame({frame.minX() + 30, frame.minY() + 5, frame.width() - 60, frame.height() - 10});
}
