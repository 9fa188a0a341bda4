/*
 * Builds the button alert on top of AlertPanel. The constructor flattens the cancel and other
 * titles into titles_, so the cancel button is index 0. show installs the tap callback and adds
 * the alert to the key window. dismissWithClickedButtonIndex tells the weakly held delegate about
 * the tap, removes the alert, then tells it again; if the delegate is gone, nobody is told.
 */
#include "platform/ui/AlertView.h"

#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/ui/Window.h"

namespace platform {

AlertView::AlertView(std::optional<std::string> title, std::optional<std::string> message,
                     std::weak_ptr<AlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : delegate_(std::move(delegate)) {
    hasCancel_ = cancelButtonTitle.has_value();
    if (cancelButtonTitle) titles_.push_back(*cancelButtonTitle);
    for (auto& t : otherButtonTitles) titles_.push_back(t);
    // A null callback means taps do nothing until show installs one.
    setContent(std::move(title), std::move(message), titles_, nullptr);
}

void AlertView::setAlertViewStyle(AlertViewStyle style) {
    // The style can change only once, away from Default; later calls and Default are ignored, so
    // at most one field is ever added.
    if (style_ != AlertViewStyle::Default || style == AlertViewStyle::Default) return;
    style_ = style;
    addTextField(style == AlertViewStyle::SecureTextInput);
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(size_t index) const {
    return index < textFields().size() ? textFields()[index] : nullptr;
}

std::optional<std::string> AlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return std::nullopt;
    return titles_[static_cast<size_t>(index)];
}

void AlertView::show() {
    auto window = Application::shared()->keyWindow();
    if (!window) {
        Log::write("An alert was shown with no key window");
        return;
    }
    std::weak_ptr<View> weak = weak_from_this();
    // The title and message are read back from the labels, so this call only swaps in the
    // callback.
    setContent(title(), message(), titles_, [weak](size_t i) {
        if (auto self = std::static_pointer_cast<AlertView>(weak.lock())) {
            self->dismissWithClickedButtonIndex(static_cast<long>(i), true);
        }
    });
    setFrame(window->bounds());
    window->addSubview(shared_from_this());
    // Focuses the text input of a text-input style alert.
    if (auto field = textFieldAtIndex(0)) field->becomeFirstResponder();
}

void AlertView::dismissWithClickedButtonIndex(long index, bool) {
    // A strong reference keeps the alert alive through removeFromSuperview, so the second delegate
    // call still gets it.
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    auto d = delegate_.lock();
    if (d) d->alertViewClickedButtonAtIndex(self, index);
    // The delegate hears about the click while the alert is still shown, and about the dismissal
    // after removal.
    removeFromSuperview();
    if (d) d->alertViewDidDismissWithButtonIndex(self, index);
}

}  // namespace platform
