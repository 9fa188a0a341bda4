#pragma once
// Text fields (UITextField): one line of editable text with a placeholder, secure entry, keyboard
// and return key types, a clear button, side views and a delegate asked before each change.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"

namespace platform {

class TextField;

// A range of characters (code points) in the field's text.
struct TextRange {
    size_t location = 0, length = 0;
};

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(const std::shared_ptr<TextField>&) { return true; }
    virtual void textFieldDidBeginEditing(const std::shared_ptr<TextField>&) {}
    virtual bool textFieldShouldChangeCharactersInRange(const std::shared_ptr<TextField>&, TextRange,
                                                        const std::string& /*replacement*/) {
        return true;
    }
    virtual bool textFieldShouldClear(const std::shared_ptr<TextField>&) { return true; }
    virtual bool textFieldShouldReturn(const std::shared_ptr<TextField>&) { return true; }
    virtual void textFieldDidEndEditing(const std::shared_ptr<TextField>&) {}
};

enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, EmailAddress };
enum class ReturnKeyType { Default, Go, Next, Done, Send, Search };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextField : public Control {
public:
    explicit TextField(const Rect& frame = {});

    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text) {
        text_ = std::move(text);
        allSelected_ = false;
    }
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    void setPlaceholder(std::optional<std::string> p) { placeholder_ = std::move(p); }
    const Font& font() const { return font_; }
    void setFont(const Font& f) { font_ = f; }
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool s) { secure_ = s; }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType k) { keyboardType_ = k; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType r) { returnKeyType_ = r; }
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode m) { clearButtonMode_ = m; }
    std::shared_ptr<View> leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> v);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode m) { leftViewMode_ = m; }
    std::shared_ptr<View> rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> v);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode m) { rightViewMode_ = m; }
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
    bool isEditing() const { return isFirstResponder(); }

    // Keyboard input while editing: each typed character is offered to the delegate first.
    void insertText(const std::string& text);
    void deleteBackward();
    // Select all (Ctrl+A on the desktop's keyboard): the next typed text, paste or delete replaces
    // the whole text, as a desktop field does; tapping the field or ending editing drops the selection.
    void selectAll();
    bool isAllSelected() const { return allSelected_; }
    // The return key: offered to the delegate as a "\n" change, then as should-return.
    void returnKey();
    // Text being composed by an input method, shown underlined after the text until the method
    // commits it (through insertText) or drops it. None: nothing is being composed. A secure field
    // shows none: what is composed there is not shown.
    const std::optional<std::string>& markedText() const { return markedText_; }
    void setMarkedText(std::optional<std::string> text);
    // The clear button.
    void clear();
    // Whether the clear button shows now.
    bool isClearButtonVisible() const;

    bool canBecomeFirstResponder() const override { return isEnabled() && !isHidden(); }
    // Asks the delegate whether editing may begin.
    bool becomeFirstResponder() override;
    void touchesEnded(const Touch& touch) override;
    void layoutSubviews() override;
    void drawContent(cairo_t* cr) const override;
    // The text as shown (bullets for secure entry).
    std::string displayedText() const;
    // Where the text (or the placeholder) of a field not being edited is drawn, and whether it is
    // cut short there; while editing, the text slides to keep its end in sight, and none is given.
    std::optional<TextLayout::Placement> textPlacement() const;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    bool showsSideView(TextFieldViewMode mode) const;
    bool offerChange(TextRange range, const std::string& replacement);
    // Removes a selected whole text (asking the delegate); false when the delegate keeps it.
    bool replaceSelection();
    Rect textRect() const;
    // The text of a field being edited, its end in sight, with the composition and the caret.
    void drawEditedText(cairo_t* cr, const Rect& r, const std::string& shown) const;

    std::optional<std::string> text_;
    std::optional<std::string> placeholder_;
    std::optional<std::string> markedText_;
    Font font_ = Font::systemFontOfSize(17);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    bool secure_ = false;
    bool allSelected_ = false;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    std::shared_ptr<View> leftView_, rightView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never, rightViewMode_ = TextFieldViewMode::Never;
    std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace platform
