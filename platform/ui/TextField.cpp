/*
 * A single-line text field that edits only at the end of its text. insertText appends one code
 * point at a time, deleteBackward removes the last one, and a select-all state makes the next edit
 * replace the whole text. Every change is first offered to the delegate with a range counted in
 * code points, then announced as EditingChanged. textRect is the area left after the side views
 * and the clear button, and it is shared by drawing, placement and the clear button's hit test.
 * While editing, drawing shows the tail of long text, underlines marked text and draws a fixed
 * caret.
 */
#include "platform/ui/TextField.h"

#include <cairo.h>

namespace platform {
namespace {

constexpr double kClearButtonWidth = 19;

// Code points of UTF-8 text, each as its own string.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Length comes from the UTF-8 lead byte (110xxxxx two bytes, 1110xxxx three, 11110xxx
        // four); a stray continuation byte stands alone.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A sequence cut short at the end of the text is not read past the end.
        n = std::min(n, text.size() - i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

TextField::TextField(const Rect& frame) : Control(frame) {}

void TextField::setLeftView(std::shared_ptr<View> v) {
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(v);
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> v) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(v);
    setNeedsLayout();
}

bool TextField::showsSideView(TextFieldViewMode mode) const {
    switch (mode) {
    case TextFieldViewMode::Always: return true;
    case TextFieldViewMode::WhileEditing: return isEditing();
    case TextFieldViewMode::UnlessEditing: return !isEditing();
    // Never, and any other mode, hides the view.
    default: return false;
    }
}

bool TextField::isClearButtonVisible() const { return text_ && !text_->empty() && showsSideView(clearButtonMode_); }

bool TextField::offerChange(TextRange range, const std::string& replacement) {
    auto d = delegate();
    // With no delegate, every change is allowed.
    if (!d) return true;
    return d->textFieldShouldChangeCharactersInRange(std::static_pointer_cast<TextField>(shared_from_this()), range,
                                                     replacement);
}

void TextField::selectAll() {
    if (!isEditing() || text_.value_or("").empty()) return;
    allSelected_ = true;
    setNeedsDisplay();
}

bool TextField::replaceSelection() {
    if (!allSelected_) return true;
    allSelected_ = false;
    setNeedsDisplay();
    // The whole text, counted in code points, is offered as a deletion. If it is refused the text
    // stays, but the selection is already gone.
    if (!offerChange({0, characters(text_.value_or("")).size()}, "")) return false;
    text_ = "";
    sendActionsForControlEvents(ControlEventEditingChanged);
    return true;
}

void TextField::insertText(const std::string& text) {
    if (!isEditing()) return;
    // When the selected text may not be cleared, none of the new text goes in.
    if (text.empty() || !replaceSelection()) return;
    for (const auto& ch : characters(text)) {
        size_t length = characters(text_.value_or("")).size();
        // Each code point is offered on its own at the end; a refused one is skipped while the
        // later ones are still offered. Inserting "ab" into "x" offers {1,0} "a", then {2,0} "b".
        if (!offerChange({length, 0}, ch)) continue;
        text_ = text_.value_or("") + ch;
        sendActionsForControlEvents(ControlEventEditingChanged);
    }
}

void TextField::deleteBackward() {
    if (!isEditing()) return;
    if (allSelected_) {
        // With all selected, backspace only clears, even if the clear is refused.
        replaceSelection();
        return;
    }
    auto chars = characters(text_.value_or(""));
    if (chars.empty()) return;
    // The range is the last code point, counted in code points: "héllo" offers {4,1}.
    if (!offerChange({chars.size() - 1, 1}, "")) return;
    chars.pop_back();
    std::string joined;
    for (auto& c : chars) joined += c;
    text_ = joined;
    sendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::returnKey() {
    if (!isEditing()) return;
    allSelected_ = false;
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    // The return key is offered as a change first; a single-line field inserts nothing.
    offerChange({characters(text_.value_or("")).size(), 0}, "\n");
    // The delegate's answer is not used; EditingDidEndOnExit is sent in every case.
    if (auto d = delegate()) d->textFieldShouldReturn(self);
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

void TextField::setMarkedText(std::optional<std::string> text) {
    // Empty marked text, and any marked text in a secure field or a field not being edited, counts
    // as none.
    if (text && (text->empty() || secure_ || !isEditing())) text.reset();
    if (text == markedText_) return;
    markedText_ = std::move(text);
    setNeedsDisplay();
}

void TextField::clear() {
    allSelected_ = false;
    auto d = delegate();
    // A delegate that refuses keeps the text as it is.
    if (d && !d->textFieldShouldClear(std::static_pointer_cast<TextField>(shared_from_this()))) return;
    text_ = "";
    sendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::touchesEnded(const Touch& touch) {
    Control::touchesEnded(touch);
    if (allSelected_) {
        allSelected_ = false;
        setNeedsDisplay();
    }
    Point p = touch.locationInView(this);
    // While the clear button shows, a tap right of the text area clears the text instead of only
    // focusing.
    if (isEditing() && isClearButtonVisible() && p.x >= textRect().maxX()) {
        clear();
        return;
    }
    if (pointInside(p)) becomeFirstResponder();
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    auto d = delegate();
    // The delegate is asked only when the field could become first responder at all.
    if (d && canBecomeFirstResponder() &&
        !d->textFieldShouldBeginEditing(std::static_pointer_cast<TextField>(shared_from_this()))) {
        return false;
    }
    return Control::becomeFirstResponder();
}

void TextField::didBecomeFirstResponder() {
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    if (auto d = delegate()) d->textFieldDidBeginEditing(self);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    setNeedsLayout();
}

void TextField::didResignFirstResponder() {
    markedText_.reset();
    allSelected_ = false;
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    if (auto d = delegate()) d->textFieldDidEndEditing(self);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    setNeedsLayout();
}

Rect TextField::textRect() const {
    Rect r = bounds();
    double left = r.minX(), right = r.maxX();
    if (leftView_ && showsSideView(leftViewMode_)) left += leftView_->bounds().width();
    if (rightView_ && showsSideView(rightViewMode_)) right -= rightView_->bounds().width();
    if (isClearButtonVisible()) right -= kClearButtonWidth + 4;
    // Example: bounds 200 wide, an Always left view 30 wide and a visible clear button give left
    // 30, right 177 and width 147.
    return {left, r.minY(), std::max(0.0, right - left), r.height()};
}

void TextField::layoutSubviews() {
    Rect r = bounds();
    auto place = [&](const std::shared_ptr<View>& v, TextFieldViewMode mode, bool left) {
        if (!v) return;
        if (!showsSideView(mode)) {
            v->removeFromSuperview();
            return;
        }
        // Added only when not already a child; a mode that hides the view removes it above.
        if (v->superview().get() != this) addSubview(v);
        Size s = v->bounds().size;
        v->setFrame({left ? r.minX() : r.maxX() - s.width, r.midY() - s.height / 2, s.width, s.height});
    };
    place(leftView_, leftViewMode_, true);
    place(rightView_, rightViewMode_, false);
}

std::string TextField::displayedText() const {
    if (!secure_) return text_.value_or("");
    std::string out;
    // One bullet per code point, not per byte.
    for (size_t i = 0; i < characters(text_.value_or("")).size(); ++i) out += "\u2022";
    return out;
}

std::optional<TextLayout::Placement> TextField::textPlacement() const {
    // No placement while editing, since drawEditedText draws the text its own way.
    if (isEditing()) return std::nullopt;
    std::string shown = displayedText() + markedText_.value_or("");
    if (shown.empty() && placeholder_) shown = *placeholder_;
    return TextLayout::place(shown, font_, textRect(), alignment_, 1);
}

void TextField::drawContent(cairo_t* cr) const {
    Rect r = textRect();
    std::string shown = displayedText() + markedText_.value_or("");
    if (isEditing()) {
        drawEditedText(cr, r, shown);
    } else if (!shown.empty()) {
        TextLayout::draw(cr, shown, font_, textColor_, r, alignment_, 1);
    } else if (placeholder_) {
        TextLayout::draw(cr, *placeholder_, font_, Color::colorWithWhite(0.7), r, alignment_, 1);
    }
    if (isClearButtonVisible()) {
        // The clear button: a grey disc with a white cross.
        double cx = r.maxX() + 2 + kClearButtonWidth / 2, cy = bounds().midY(), rad = kClearButtonWidth / 2 - 2;
        cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
        cairo_arc(cr, cx, cy, rad, 0, 6.283185307179586);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 1.5);
        cairo_move_to(cr, cx - 3, cy - 3), cairo_line_to(cr, cx + 3, cy + 3);
        cairo_move_to(cr, cx + 3, cy - 3), cairo_line_to(cr, cx - 3, cy + 3);
        cairo_stroke(cr);
    }
}

void TextField::drawEditedText(cairo_t* cr, const Rect& r, const std::string& shown) const {
    constexpr double kCaretWidth = 2;
    double size = font_.pointSize();
    double width = shown.empty() ? 0 : TextLayout::measure(shown, font_, 0, 1).width;
    // Text is added at the end, so that is what shows: text wider than the field slides left
    // under its left edge instead of being cut short with an ellipsis.
    double room = r.width() - kCaretWidth - 1;
    // Example: in a field from x 0 to 100, text 150 wide gives a left edge of -53, so the tail
    // ends just before the caret and the head is clipped. Right alignment uses the same end.
    double left = width > room                          ? r.maxX() - kCaretWidth - 1 - width
                  : alignment_ == TextAlignment::Left   ? r.minX()
                  : alignment_ == TextAlignment::Center ? r.midX() - width / 2
                                                        : r.maxX() - kCaretWidth - 1 - width;
    cairo_save(cr);
    cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
    cairo_clip(cr);
    if (allSelected_ && !shown.empty()) {
        // The selected text sits on the selection's light blue.
        cairo_set_source_rgb(cr, 0.70, 0.84, 1.0);
        cairo_rectangle(cr, left, r.midY() - size * 0.65, width, size * 1.3);
        cairo_fill(cr);
    }
    if (!shown.empty()) {
        TextLayout::draw(cr, shown, font_, textColor_, {left, r.minY(), width + 1, r.height()}, TextAlignment::Left, 1);
    } else if (placeholder_) {
        TextLayout::draw(cr, *placeholder_, font_, Color::colorWithWhite(0.7), r, alignment_, 1);
    }
    if (markedText_) {
        // The composed part is underlined, as input methods show it.
        double before = TextLayout::measure(displayedText(), font_, 0, 1).width;
        double y = r.midY() + size * 0.6;
        cairo_set_source_rgba(cr, textColor_.red(), textColor_.green(), textColor_.blue(), textColor_.alpha());
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, left + before, y);
        cairo_line_to(cr, left + width, y);
        cairo_stroke(cr);
    }
    // The caret does not blink: a blinking caret would wake an idle window twice a second.
    cairo_set_source_rgb(cr, 0, 122 / 255.0, 1);
    // The caret sits 1 point after the text's end, as high as 1.2 times the font size.
    cairo_rectangle(cr, left + width + 1, r.midY() - size * 0.6, kCaretWidth, size * 1.2);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace platform
