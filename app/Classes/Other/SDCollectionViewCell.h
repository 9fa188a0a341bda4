#pragma once
// A page of the banner carousel: its image filling the cell and an optional caption along the
// bottom in the carousel's caption style.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class SDCollectionViewCell : public platform::CollectionViewCell {
public:
    explicit SDCollectionViewCell(const platform::Rect& frame = {});

    std::weak_ptr<platform::Label> titleLabel;
    std::weak_ptr<platform::ImageView> imageView;
    // Whether the carousel's caption style has been copied in.
    bool hasConfigured = false;

    const std::optional<std::string>& title() const { return title_; }
    // Shown as "   <title>"; no title hides the caption.
    void setTitle(std::optional<std::string> title);
    void setTitleLabelTextColor(const platform::Color& color);
    void setTitleLabelTextFont(const platform::Font& font);
    void setTitleLabelBackgroundColor(const platform::Color& color);
    void setTitleLabelHeight(double height);
    double titleLabelHeight() const { return titleLabelHeight_; }

    void layoutSubviews() override;

private:
    std::optional<std::string> title_;
    double titleLabelHeight_ = 30.0;
};
