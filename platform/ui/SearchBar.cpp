/*
 * Builds a bar holding a rounded text field with a drawn magnifier and a hidden cancel button. It
 * turns the field's editing events and the button's touch-up into delegate calls through tell(),
 * which calls a delegate only while one is alive. Layout centres the field between margins and,
 * when the button shows, gives the right kCancelWidth points to it. The destructor removes the
 * actions the constructor added, because their closures capture a raw this.
 */
#include "platform/ui/SearchBar.h"

#include <cmath>

#include <cairo.h>

#include "platform/Locale.h"
#include "platform/ui/DrawingView.h"

namespace platform {
namespace {

constexpr double kMargin = 8, kCancelWidth = 60, kGlassWidth = 26;

// What an empty search field shows when the program names nothing, in the user's first language.
std::string defaultPlaceholder() {
    auto languages = Locale::preferredLanguages();
    // Only the first preferred language decides: a tag starting "zh" gets the Chinese word, and
    // any other tag or an empty list gets "Search".
    return !languages.empty() && languages.front().starts_with("zh") ? "搜索" : "Search";
}

// The magnifier at the start of the field.
std::shared_ptr<View> magnifier() {
    auto glass = std::make_shared<DrawingView>(
        [](cairo_t* cr, const Rect& b) {
            // The ring has radius 5 and is centred one point up and left of the middle. The handle
            // starts at the ring's lower-right point, r·√½ ≈ 3.54 along each axis, and runs four
            // points further out.
            double r = 5, cx = b.midX() - 1, cy = b.midY() - 1;
            cairo_new_path(cr);
            cairo_set_source_rgb(cr, 142 / 255.0, 142 / 255.0, 147 / 255.0);
            cairo_set_line_width(cr, 1.5);
            cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
            cairo_move_to(cr, cx + r * M_SQRT1_2, cy + r * M_SQRT1_2);
            cairo_line_to(cr, cx + r * M_SQRT1_2 + 4, cy + r * M_SQRT1_2 + 4);
            cairo_stroke(cr);
        },
        Rect{0, 0, kGlassWidth, 20});
    // The glass takes no touches of its own.
    glass->setUserInteractionEnabled(false);
    return glass;
}

// The four editing events added in the constructor, removed together by the destructor.
constexpr unsigned kFieldEvents = ControlEventEditingDidBegin | ControlEventEditingDidEnd | ControlEventEditingChanged |
                                  ControlEventEditingDidEndOnExit;

}  // namespace

SearchBar::SearchBar(const Rect& frame) : View(frame) {
    setBackgroundColor(Color(201 / 255.0, 201 / 255.0, 206 / 255.0));
    field_ = std::make_shared<TextField>();
    field_->setBackgroundColor(Color::whiteColor());
    field_->setCornerRadius(5);
    field_->setFont(Font::systemFontOfSize(14));
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field_->setLeftView(magnifier());
    field_->setLeftViewMode(TextFieldViewMode::Always);
    field_->setPlaceholder(defaultPlaceholder());
    addSubview(field_);
    cancelButton_ = std::make_shared<Button>(Rect{}, ButtonType::System);
    cancelButton_->setTitle("Cancel", ControlStateNormal);
    cancelButton_->setHidden(true);
    addSubview(cancelButton_);
    // The field and the button live inside the bar, which drops these actions when it goes
    // (see the destructor), so they may point back at it.
    field_->addTarget(
        field_, [this](const std::shared_ptr<Control>&) { tell(&SearchBarDelegate::searchBarTextDidBeginEditing); },
        ControlEventEditingDidBegin);
    field_->addTarget(
        field_, [this](const std::shared_ptr<Control>&) { tell(&SearchBarDelegate::searchBarTextDidEndEditing); },
        ControlEventEditingDidEnd);
    // Ending editing on exit, as the Search return key does, is reported as a press of the search
    // button.
    field_->addTarget(
        field_, [this](const std::shared_ptr<Control>&) { tell(&SearchBarDelegate::searchBarSearchButtonClicked); },
        ControlEventEditingDidEndOnExit);
    field_->addTarget(
        field_,
        [this](const std::shared_ptr<Control>&) {
            // The text passed is text(), which is empty when the field holds none.
            if (auto d = delegate())
                d->searchBarTextDidChange(std::static_pointer_cast<SearchBar>(shared_from_this()), text());
        },
        ControlEventEditingChanged);
    cancelButton_->addTarget(
        cancelButton_,
        [this](const std::shared_ptr<Control>&) { tell(&SearchBarDelegate::searchBarCancelButtonClicked); },
        ControlEventTouchUpInside);
}

SearchBar::~SearchBar() {
    // With every action gone, a field or button that outlives the bar can no longer call into it.
    field_->removeTarget(field_, kFieldEvents);
    cancelButton_->removeTarget(cancelButton_, ControlEventTouchUpInside);
}

void SearchBar::tell(void (SearchBarDelegate::*call)(const std::shared_ptr<SearchBar>&)) {
    // shared_from_this needs the bar to be owned by a shared_ptr, and it is reached only while a
    // delegate is alive.
    if (auto d = delegate()) (d.get()->*call)(std::static_pointer_cast<SearchBar>(shared_from_this()));
}

void SearchBar::setPlaceholder(std::optional<std::string> p) {
    placeholder_ = std::move(p);
    // Setting none restores the language default, while placeholder_ keeps none rather than the
    // default string.
    field_->setPlaceholder(placeholder_ ? placeholder_ : defaultPlaceholder());
}

void SearchBar::setShowsCancelButton(bool shows, bool) {
    // The animated flag is ignored. The button's hidden state is the only record of whether it
    // shows.
    cancelButton_->setHidden(!shows);
    setNeedsLayout();
}

void SearchBar::layoutSubviews() {
    Rect b = bounds();
    double right = b.width() - kMargin;
    if (showsCancelButton()) {
        // The button fills the rightmost 60 points at full height, and the field then ends where
        // the button begins, with no right margin.
        cancelButton_->setFrame({b.width() - kCancelWidth, 0, kCancelWidth, b.height()});
        right = b.width() - kCancelWidth;
    }
    // Example: height 44 gives 44-16=28, so h is 28 at y 8. Height 30 gives h 14. Below 16 gives
    // 0.
    double h = std::min(28.0, std::max(0.0, b.height() - 2 * kMargin));
    field_->setFrame({kMargin, (b.height() - h) / 2, std::max(0.0, right - kMargin), h});
}

}  // namespace platform
