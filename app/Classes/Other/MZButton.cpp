/*
 * Factory functions for a button that reports taps to a stored block. make wires the tap to
 * btnClicked and stores the block. The initWithFrame variants then set state titles and background
 * images or a colour. makeDIY and its two layout helpers add their own image view and label, found
 * later by tag, and keep the normal and selected names so setSelected can swap the image and text
 * itself. initAvaterWithFrame only sets a placeholder background image and optional rounding.
 */
#include "app/Classes/Other/MZButton.h"

#include "app/Classes/Other/LHAction.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

std::shared_ptr<MZButton> MZButton::make(const platform::Rect& frame, ClickedBlock clickedBlock) {
    auto button = std::make_shared<MZButton>(frame);
    // The button is both the control and the weak target, so its tap action does not keep it
    // alive. The block stored next is read only when a tap fires.
    LH::onTap(button, button, &MZButton::btnClicked);
    button->clickedBlock = std::move(clickedBlock);
    return button;
}

std::shared_ptr<MZButton> MZButton::initWithFrame(const platform::Rect& frame, const std::string& normalTitle,
                                                  const std::string& selectedTitle, const platform::Color& titlteColor,
                                                  const std::string& NBImageName, const std::string& HBImageName,
                                                  const std::string& SBName, ClickedBlock clickedBlock) {
    auto button = make(frame, std::move(clickedBlock));
    // Only the normal and selected titles are set, and the title colour only for the normal state.
    button->setTitle(normalTitle, platform::ControlStateNormal);
    button->setTitle(selectedTitle, platform::ControlStateSelected);
    button->setTitleColor(titlteColor, platform::ControlStateNormal);
    // Three background images: normal, highlighted while pressed, and selected.
    button->setBackgroundImage(platform::Image::imageNamed(NBImageName), platform::ControlStateNormal);
    button->setBackgroundImage(platform::Image::imageNamed(HBImageName), platform::ControlStateHighlighted);
    button->setBackgroundImage(platform::Image::imageNamed(SBName), platform::ControlStateSelected);
    return button;
}

std::shared_ptr<MZButton> MZButton::initWithFrame(const platform::Rect& frame, const std::string& normalTitle,
                                                  const std::string& selectedTitle, const platform::Color& titlteColor,
                                                  const platform::Color& backgroundColor, ClickedBlock clickedBlock) {
    auto button = make(frame, std::move(clickedBlock));
    button->setTitle(normalTitle, platform::ControlStateNormal);
    button->setTitle(selectedTitle, platform::ControlStateSelected);
    button->setTitleColor(titlteColor, platform::ControlStateNormal);
    button->setBackgroundColor(backgroundColor);
    return button;
}

std::shared_ptr<MZButton> MZButton::makeDIY(const platform::Rect& frame, const platform::Rect& imageFrame,
                                            const platform::Rect& titleFrame, const std::string& normalTitle,
                                            const std::string& selectedTitle, const platform::Color& titlteColor,
                                            const std::string& normalImageName, const std::string& selectedImageName,
                                            const platform::Color& backgroundColor, const platform::Font& titleFont,
                                            ClickedBlock clickedBlock) {
    auto button = make(frame, std::move(clickedBlock));
    // isDIY makes setSelected update the tagged subviews; without it, the added image and label
    // would never change.
    button->isDIY = true;
    button->NName = normalImageName;
    button->SName = selectedImageName;
    button->NTitle = normalTitle;
    button->STitle = selectedTitle;
    button->setBackgroundColor(backgroundColor);

    // The image and label are plain subviews, not the button's own image and title, so the
    // button's state titles stay empty and setSelected has to swap their contents.
    auto imageView = std::make_shared<platform::ImageView>(imageFrame);
    imageView->setTag(kImageTag);
    imageView->setImage(platform::Image::imageNamed(normalImageName));
    button->addSubview(imageView);

    auto label = std::make_shared<platform::Label>(titleFrame);
    label->setTag(kTitleTag);
    label->setBackgroundColor(platform::Color::clearColor());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTextColor(titlteColor);
    label->setFont(titleFont);
    label->setText(normalTitle);
    button->addSubview(label);
    return button;
}

std::shared_ptr<MZButton> MZButton::initImageTopWithFrame(
    const platform::Rect& frame, const std::string& normalTitle, const std::string& selectedTitle,
    const platform::Color& titlteColor, const std::string& normalImageName, const std::string& selectedImageName,
    const platform::Color& backgroundColor, double space, const platform::Font& titleFont, ClickedBlock clickedBlock) {
    double w = frame.width(), h = frame.height();
    // A square image inset by space from the width, with the title from just under it to the
    // bottom. Example: frame 80×110 and space 10 give the image at (10,10), 60×60, and the title
    // at y 75, 80 wide and 25 high.
    return makeDIY(frame, {space, space, w - 2 * space, w - 2 * space}, {0, w - space / 2, w, h - w - space / 2},
                   normalTitle, selectedTitle, titlteColor, normalImageName, selectedImageName, backgroundColor,
                   titleFont, std::move(clickedBlock));
}

std::shared_ptr<MZButton> MZButton::initImageLeftWithFrame(
    const platform::Rect& frame, const std::string& normalTitle, const std::string& selectedTitle,
    const platform::Color& titlteColor, const std::string& normalImageName, const std::string& selectedImageName,
    const platform::Color& backgroundColor, double space, const platform::Font& titleFont, ClickedBlock clickedBlock) {
    double w = frame.width(), h = frame.height();
    // A square image sized from the height on the left, with the title filling the rest. Example:
    // frame 200×50 and space 5 give the image at (5,5), 40×40, and the title at x 47.5, y 5, 150
    // wide and 40 high.
    return makeDIY(frame, {space, space, h - 2 * space, h - 2 * space}, {h - space / 2, space, w - h, h - 2 * space},
                   normalTitle, selectedTitle, titlteColor, normalImageName, selectedImageName, backgroundColor,
                   titleFont, std::move(clickedBlock));
}

std::shared_ptr<MZButton> MZButton::initAvaterWithFrame(const platform::Rect& frame,
                                                        const std::string& placeholderImageName,
                                                        const std::optional<std::string>&, double cornerRadius,
                                                        ClickedBlock clickedBlock) {
    auto button = make(frame, std::move(clickedBlock));
    button->setBackgroundImage(platform::Image::imageNamed(placeholderImageName), platform::ControlStateNormal);
    // A radius of zero or less leaves the corners square and the content unclipped.
    if (cornerRadius > 0) {
        button->setCornerRadius(cornerRadius);
        button->setClipsToBounds(true);
    }
    return button;
}

void MZButton::btnClicked() {
    // The block receives the button itself; with no block set, a tap does nothing.
    if (clickedBlock) clickedBlock(std::static_pointer_cast<MZButton>(shared_from_this()));
}

void MZButton::setSelected(bool selected) {
    // The platform setter runs first, so the button's own state images and titles change as usual
    // before a DIY button swaps its tagged parts.
    platform::Button::setSelected(selected);
    if (!isDIY) return;
    // The cast leaves that part unchanged when no view has the tag, or when the tagged view is of
    // another type.
    if (auto image = std::dynamic_pointer_cast<platform::ImageView>(viewWithTag(kImageTag))) {
        image->setImage(platform::Image::imageNamed(selected ? SName : NName));
    }
    if (auto label = std::dynamic_pointer_cast<platform::Label>(viewWithTag(kTitleTag))) {
        label->setText(selected ? STitle : NTitle);
    }
}
