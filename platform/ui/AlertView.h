#pragma once
// The button alert (UIAlertView): a title, a message, a cancel button (index 0 when present) and
// other buttons, an optional text input, and a delegate told which button was tapped.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertPanel.h"

namespace platform {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(const std::shared_ptr<AlertView>&, long /*buttonIndex*/) {}
    virtual void alertViewDidDismissWithButtonIndex(const std::shared_ptr<AlertView>&, long /*buttonIndex*/) {}
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput };

class AlertView : public AlertPanel {
public:
    AlertView(std::optional<std::string> title, std::optional<std::string> message,
              std::weak_ptr<AlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
              std::vector<std::string> otherButtonTitles);

    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle style);
    // The input field of a text-input alert; none otherwise.
    std::shared_ptr<TextField> textFieldAtIndex(size_t index) const;
    long numberOfButtons() const { return static_cast<long>(titles_.size()); }
    long cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }
    std::optional<std::string> buttonTitleAtIndex(long index) const;
    bool isVisible() const { return superview() != nullptr; }

    // Shows the alert above everything in the key window.
    void show();
    void dismissWithClickedButtonIndex(long index, bool animated);

private:
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> titles_;
    bool hasCancel_ = false;
    AlertViewStyle style_ = AlertViewStyle::Default;
};

}  // namespace platform
