#pragma once
// Search bars (UISearchBar): a search field with a magnifier and a placeholder, an optional cancel
// button, and a delegate told when editing begins and ends, when the text changes by typing, and
// when the search or cancel button is pressed.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

namespace platform {

class SearchBar;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual void searchBarTextDidBeginEditing(const std::shared_ptr<SearchBar>&) {}
    virtual void searchBarTextDidEndEditing(const std::shared_ptr<SearchBar>&) {}
    // Typing, deleting and the clear button; not a text set by the program.
    virtual void searchBarTextDidChange(const std::shared_ptr<SearchBar>&, const std::string& /*searchText*/) {}
    virtual void searchBarSearchButtonClicked(const std::shared_ptr<SearchBar>&) {}
    virtual void searchBarCancelButtonClicked(const std::shared_ptr<SearchBar>&) {}
};

class SearchBar : public View {
public:
    static constexpr double kHeight = 44;
    explicit SearchBar(const Rect& frame = {});
    ~SearchBar() override;

    std::string text() const { return field_->text().value_or(""); }
    void setText(const std::string& text) { field_->setText(text); }
    // None shows the platform's own placeholder ("Search", in the user's language).
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    void setPlaceholder(std::optional<std::string> p);
    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchBarDelegate> d) { delegate_ = std::move(d); }
    bool showsCancelButton() const { return !cancelButton_->isHidden(); }
    void setShowsCancelButton(bool shows, bool animated = false);

    // The field typed into and the cancel button ("Cancel").
    const std::shared_ptr<TextField>& searchField() const { return field_; }
    const std::shared_ptr<Button>& cancelButton() const { return cancelButton_; }
    bool isEditing() const { return field_->isEditing(); }

    // Editing is the field's.
    bool canBecomeFirstResponder() const override { return field_->canBecomeFirstResponder(); }
    bool becomeFirstResponder() override { return field_->becomeFirstResponder(); }
    bool resignFirstResponder() override { return field_->resignFirstResponder(); }

    void layoutSubviews() override;

private:
    void tell(void (SearchBarDelegate::*call)(const std::shared_ptr<SearchBar>&));

    std::optional<std::string> placeholder_;
    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancelButton_;
    std::weak_ptr<SearchBarDelegate> delegate_;
};

}  // namespace platform
