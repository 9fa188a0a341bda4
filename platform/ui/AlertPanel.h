#pragma once
// The look shared by both kinds of alert: a dimmed screen with a white box holding the title, the
// message, an optional text field and a row (two buttons) or column of buttons.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace platform {

class AlertPanel : public View {
public:
    AlertPanel();
    void setContent(std::optional<std::string> title, std::optional<std::string> message,
                    std::vector<std::string> buttonTitles, std::function<void(size_t)> onButton);
    std::optional<std::string> title() const { return titleLabel_->text(); }
    std::optional<std::string> message() const { return messageLabel_->text(); }
    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
    // The text fields shown (made on request).
    std::shared_ptr<TextField> addTextField(bool secure);
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return fields_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<View> box_;
    std::shared_ptr<Label> titleLabel_, messageLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::vector<std::shared_ptr<TextField>> fields_;
    std::function<void(size_t)> onButton_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace platform
