/*
 * Keeps per-state maps of titles, title colours, images and background images, keyed by
 * control-state bits. lookup resolves a state through fallbacks. Every setter and every state
 * change pushes the resolved values into the label and image view and asks for layout.
 * layoutSubviews then places the image and title side by side, centred as a pair. The label and
 * image view are created here but added as subviews only once they have something to show.
 */
#include "platform/ui/Button.h"

#include <algorithm>

namespace platform {

Button::Button(const Rect& frame, ButtonType type) : Control(frame), type_(type) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::systemFontOfSize(15));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    imageView_ = std::make_shared<ImageView>();
    imageView_->setContentMode(ContentMode::Center);
    // System buttons get their own normal title colour; Custom buttons start white.
    titleColors_[ControlStateNormal] = type == ButtonType::System ? Color(0, 122 / 255.0, 1) : Color::whiteColor();
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) { return std::make_shared<Button>(Rect{}, type); }

template <class T>
T Button::lookup(const std::map<unsigned, T>& values, unsigned state) {
    // The order is: the exact state, then the same state without the highlighted bit, then normal.
    // An entry with an empty value counts as missing in the first two steps. For example,
    // Highlighted|Selected with only Selected and Normal set yields Selected's value.
    if (auto it = values.find(state); it != values.end() && it->second) return it->second;
    // A highlighted selected button without its own value looks selected.
    if (state & ControlStateHighlighted) {
        if (auto it = values.find(state & ~ControlStateHighlighted); it != values.end() && it->second)
            return it->second;
    }
    // Normal's value is returned even when empty.
    if (auto it = values.find(ControlStateNormal); it != values.end()) return it->second;
    // With no normal entry at all, the result is an empty optional or a null pointer.
    return T{};
}

void Button::setTitle(std::optional<std::string> title, unsigned state) {
    // Storing nullopt leaves an empty entry, which lookup skips, so clearing a state's title falls
    // back to another state's.
    titles_[state] = std::move(title);
    refresh();
}
std::optional<std::string> Button::titleForState(unsigned state) const { return lookup(titles_, state); }

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
    titleColors_[state] = color;
    refresh();
}
std::optional<Color> Button::titleColorForState(unsigned state) const { return lookup(titleColors_, state); }

void Button::setImage(std::shared_ptr<Image> image, unsigned state) {
    images_[state] = std::move(image);
    refresh();
}
std::shared_ptr<Image> Button::imageForState(unsigned state) const { return lookup(images_, state); }

void Button::setBackgroundImage(std::shared_ptr<Image> image, unsigned state) {
    backgroundImages_[state] = std::move(image);
    refresh();
}
std::shared_ptr<Image> Button::backgroundImageForState(unsigned state) const {
    return lookup(backgroundImages_, state);
}

void Button::stateDidChange() { refresh(); }

void Button::ensureSubviews() {
    // The image view and the label join the button only once they have something to show, and
    // stay where a subclass or screen put them in the subview order.
    if (currentImage() && !imageView_->superview()) addSubview(imageView_);
    if (currentTitle() && !titleLabel_->superview()) addSubview(titleLabel_);
}

void Button::refresh() {
    showState();
    setNeedsLayout();
}

void Button::showState() {
    imageView_->setImage(currentImage());
    titleLabel_->setText(currentTitle());
    // When no state has a colour, the title is white.
    titleLabel_->setTextColor(titleColorForState(state()).value_or(Color::whiteColor()));
}

void Button::layoutSubviews() {
    // Not refresh(): a pass that asked for the next one would lay the button out at every frame.
    showState();
    ensureSubviews();
    Rect content = bounds();
    imageView_->setFrame(imageRectForContentRect(content));
    titleLabel_->setFrame(titleRectForContentRect(content));
}

Rect Button::imageRectForContentRect(const Rect& contentRect) const {
    auto image = currentImage();
    // With no image, the result is a zero-size rect at the centre, so the title path sees an image
    // width of 0.
    if (!image) return {contentRect.midX(), contentRect.midY(), 0, 0};
    Size is = image->size();
    Size ts = titleLabel_->font().sizeOfText(currentTitle().value_or(""));
    double iw = std::min(is.width, contentRect.width()), ih = std::min(is.height, contentRect.height());
    double tw = std::min(ts.width, contentRect.width() - iw);
    // The image and title are clipped to the content width and centred as one unit. For example,
    // with content 0 to 100, an image 20 wide and a title 50 wide, x = 50 − 35 = 15.
    double x = contentRect.midX() - (iw + tw) / 2;
    return {x, contentRect.midY() - ih / 2, iw, ih};
}

Rect Button::titleRectForContentRect(const Rect& contentRect) const {
    auto title = currentTitle();
    if (!title || title->empty()) return {contentRect.midX(), contentRect.midY(), 0, 0};
    Rect ir = imageRectForContentRect(contentRect);
    Size ts = titleLabel_->font().sizeOfText(*title);
    double tw = std::min(ts.width, contentRect.width() - ir.width());
    // After an image, the title starts at the image's right edge (35 in the example above);
    // without one, it is centred alone.
    double x = ir.width() > 0 ? ir.maxX() : contentRect.midX() - tw / 2;
    double h = std::min(ts.height, contentRect.height());
    return {x, contentRect.midY() - h / 2, tw, h};
}

Size Button::sizeThatFits(Size) const {
    Size is = currentImage() ? currentImage()->size() : Size{};
    Size ts = titleLabel_->font().sizeOfText(currentTitle().value_or(""));
    Size bs = currentBackgroundImage() ? currentBackgroundImage()->size() : Size{};
    // The width fits the image and title side by side, or the background if that is wider; the
    // height is the tallest of the three.
    return {std::max(is.width + ts.width, bs.width), std::max({is.height, ts.height, bs.height})};
}

void Button::drawContent(cairo_t* cr) const {
    // Only the background is drawn here, because the image and title are subviews.
    if (auto bg = currentBackgroundImage()) bg->drawInRect(cr, bounds());
}

}  // namespace platform
