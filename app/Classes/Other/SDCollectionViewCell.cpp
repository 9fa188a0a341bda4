/*
 * Builds a carousel page cell from an image view and an initially hidden label, both added to the
 * content view and held here only weakly. setTitle and the style setters reach the label through
 * that weak pointer and do nothing once it is gone. layoutSubviews makes the image fill the cell
 * and lays the label as a strip titleLabelHeight tall along the bottom.
 */
#include "app/Classes/Other/SDCollectionViewCell.h"

SDCollectionViewCell::SDCollectionViewCell(const platform::Rect& frame) : platform::CollectionViewCell(frame) {
    auto image = std::make_shared<platform::ImageView>();
    contentView()->addSubview(image);
    imageView = image;
    auto label = std::make_shared<platform::Label>();
    // Stays hidden until setTitle is given a title.
    label->setHidden(true);
    contentView()->addSubview(label);
    titleLabel = label;
}

void SDCollectionViewCell::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    auto label = titleLabel.lock();
    if (!label) return;
    // The three spaces indent the caption from the cell's left edge.
    label->setText(title_ ? std::optional<std::string>("   " + *title_) : std::nullopt);
    label->setHidden(!title_);
}

void SDCollectionViewCell::setTitleLabelTextColor(const platform::Color& color) {
    if (auto label = titleLabel.lock()) label->setTextColor(color);
}

void SDCollectionViewCell::setTitleLabelTextFont(const platform::Font& font) {
    if (auto label = titleLabel.lock()) label->setFont(font);
}

void SDCollectionViewCell::setTitleLabelBackgroundColor(const platform::Color& color) {
    if (auto label = titleLabel.lock()) label->setBackgroundColor(color);
}

void SDCollectionViewCell::setTitleLabelHeight(double height) {
    titleLabelHeight_ = height;
    // The new height takes effect only at the next layout, hence the request.
    setNeedsLayout();
}

void SDCollectionViewCell::layoutSubviews() {
    platform::CollectionViewCell::layoutSubviews();
    auto b = contentView()->bounds();
    if (auto image = imageView.lock()) image->setFrame(b);
    if (auto label = titleLabel.lock()) {
        // Worked example: a 200-high cell with the default height of 30 puts the label at y 170,
        // 30 high, across the full width.
        label->setFrame({0, b.height() - titleLabelHeight_, b.width(), titleLabelHeight_});
    }
}
