/*
 * Draws an alert: a full-screen dimming view with a centred, rounded box 270 points wide.
 * setContent replaces the label texts and rebuilds the buttons, and addTextField appends input
 * fields. layoutSubviews stacks the title, message, fields and buttons from top to bottom, then
 * sizes and centres the box to fit them. Buttons report taps by index through onButton_, which is
 * read at tap time, so a later setContent changes what every button does.
 */
#include "platform/ui/AlertPanel.h"

#include "platform/ui/Screen.h"

namespace platform {
namespace {
constexpr double kWidth = 270, kButtonHeight = 44, kFieldHeight = 28;
}

// Starts at the main screen's bounds; AlertView::show later resets the frame to the key window's
// bounds.
AlertPanel::AlertPanel() : View(Screen::mainScreen().bounds()) {
    setBackgroundColor(Color(0, 0, 0, 0.4));
    box_ = std::make_shared<View>();
    box_->setBackgroundColor(Color::colorWithWhite(0.97));
    box_->setCornerRadius(13);
    box_->setClipsToBounds(true);
    addSubview(box_);
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::boldSystemFontOfSize(17));
    messageLabel_ = std::make_shared<Label>();
    messageLabel_->setFont(Font::systemFontOfSize(13));
    for (auto& l : {titleLabel_, messageLabel_}) {
        l->setTextAlignment(TextAlignment::Center);
        l->setNumberOfLines(0);
        box_->addSubview(l);
    }
}

void AlertPanel::setContent(std::optional<std::string> title, std::optional<std::string> message,
                            std::vector<std::string> buttonTitles, std::function<void(size_t)> onButton) {
    titleLabel_->setText(std::move(title));
    messageLabel_->setText(std::move(message));
    onButton_ = std::move(onButton);
    // The old buttons leave the box before the list is cleared, so calling setContent again
    // replaces the buttons instead of stacking them.
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    for (size_t i = 0; i < buttonTitles.size(); ++i) {
        auto b = std::make_shared<Button>(Rect{}, ButtonType::System);
        b->setTitle(buttonTitles[i], ControlStateNormal);
        b->titleLabel()->setFont(Font::systemFontOfSize(17));
        b->setBorderWidth(0.5);
        b->setBorderColor(Color::colorWithWhite(0.8));
        // The weak capture keeps the buttons, which the panel owns, from keeping the panel alive.
        // The index i is captured by value, so each button reports its own position.
        std::weak_ptr<View> weak = weak_from_this();
        b->addTarget(
            alive_,
            [weak, i](const std::shared_ptr<Control>&) {
                auto self = std::static_pointer_cast<AlertPanel>(weak.lock());
                if (self && self->onButton_) self->onButton_(i);
            },
            ControlEventTouchUpInside);
        buttons_.push_back(b);
        box_->addSubview(b);
    }
    setNeedsLayout();
}

std::shared_ptr<TextField> AlertPanel::addTextField(bool secure) {
    auto f = std::make_shared<TextField>();
    f->setSecureTextEntry(secure);
    f->setFont(Font::systemFontOfSize(13));
    f->setBackgroundColor(Color::whiteColor());
    f->setBorderWidth(0.5);
    f->setBorderColor(Color::colorWithWhite(0.7));
    fields_.push_back(f);
    box_->addSubview(f);
    setNeedsLayout();
    return f;
}

void AlertPanel::layoutSubviews() {
    Rect b = bounds();
    double inner = kWidth - 32, y = 20;
    for (auto& l : {titleLabel_, messageLabel_}) {
        // Absent or empty text gets zero height and no 4-point gap. For example, a 21-point title
        // with no message leaves y at 20 + 21 + 4 = 45.
        Size s = l->text() && !l->text()->empty() ? l->sizeThatFits({inner, 0}) : Size{};
        l->setFrame({16, y, inner, s.height});
        y += s.height + (s.height > 0 ? 4 : 0);
    }
    // With a title-only alert, y is now 57.
    y += 12;
    for (auto& f : fields_) {
        f->setFrame({16, y, inner, kFieldHeight});
        y += kFieldHeight + 8;
    }
    // Exactly two buttons sit side by side, each 135 wide; any other count is stacked at full
    // width.
    bool row = buttons_.size() == 2;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (row) {
            buttons_[i]->setFrame({kWidth / 2 * static_cast<double>(i), y, kWidth / 2, kButtonHeight});
        } else {
            buttons_[i]->setFrame({0, y, kWidth, kButtonHeight});
            y += kButtonHeight;
        }
    }
    // The row branch never advances y inside the loop, so the row's height is added once here.
    if (row) y += kButtonHeight;
    // The box is as tall as its content and centred on the panel. For example, with no text, no
    // fields and three buttons, y is 20 + 12 + 3 × 44 = 164.
    box_->setFrame({b.midX() - kWidth / 2, b.midY() - y / 2, kWidth, y});
}

}  // namespace platform
