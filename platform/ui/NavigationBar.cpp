#include "platform/ui/NavigationBar.h"

#include <cairo.h>

#include <algorithm>

#include "platform/ui/Screen.h"

namespace platform {

NavigationBarAppearance& NavigationBar::appearance() {
    static auto* proxy = new NavigationBarAppearance();
    return *proxy;
}

NavigationBar::NavigationBar() : View({0, Screen::kStatusBarHeight, Screen::mainScreen().bounds().width(), kHeight}) {
    auto& a = appearance();
    barTintColor_ = a.barTintColor.value_or(Color(0.97, 0.97, 0.97));
    tintColor_ = a.tintColor.value_or(Color(0, 122 / 255.0, 1));
    setBackgroundColor(barTintColor_);
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setFont(a.titleFont.value_or(Font::boldSystemFontOfSize(17)));
    titleLabel_->setTextColor(a.titleColor.value_or(Color::blackColor()));
    addSubview(titleLabel_);
}

void NavigationBar::setTitleTextAttributes(std::optional<Color> color, std::optional<Font> font) {
    if (color) titleLabel_->setTextColor(*color);
    if (font) titleLabel_->setFont(*font);
}

void NavigationBar::showItem(std::shared_ptr<NavigationItem> top, std::shared_ptr<NavigationItem> back,
                             std::function<void()> backAction) {
    if (top_ && top_ != top) top_->setOnChange(nullptr);
    top_ = std::move(top);
    back_ = std::move(back);
    backAction_ = std::move(backAction);
    backItem_.reset();
    if (back_) {
        std::weak_ptr<int> alive = alive_;
        backItem_ = BarButtonItem::withTitle("< " + back_->title().value_or("Back"), BarButtonItemStyle::Plain, alive_,
                                             [this, alive] {
                                                 if (alive.lock() && backAction_) backAction_();
                                             });
    }
    if (top_) {
        std::weak_ptr<View> weak = weak_from_this();
        top_->setOnChange([weak] {
            if (auto bar = weak.lock()) bar->setNeedsLayout();
        });
    }
    setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
    // Rebuilt from the item on every pass: the item may have changed its buttons.
    for (auto& sub : std::vector<std::shared_ptr<View>>(subviews())) {
        if (sub != titleLabel_) sub->removeFromSuperview();
    }
    Rect b = bounds();
    titleLabel_->setText(top_ ? top_->title() : std::nullopt);
    titleLabel_->setFrame({b.width() / 4, 0, b.width() / 2, b.height()});
    if (!top_) return;
    if (auto tv = top_->titleView()) {
        Size s = tv->bounds().size;
        tv->setFrame({b.midX() - s.width / 2, b.midY() - s.height / 2, s.width, s.height});
        addSubview(tv);
        titleLabel_->setText(std::nullopt);
    }
    double leftEdge = 0, rightEdge = b.width();
    auto left = top_->leftBarButtonItem() ? top_->leftBarButtonItem() : backItem_;
    if (left) {
        auto v = left->barView(tintColor_);
        Rect f = v->frame();
        // A custom view keeps its own place; buttons sit at the leading edge.
        if (!left->customView()) v->setFrame({kItemMargin, b.midY() - f.height() / 2, f.width(), f.height()});
        addSubview(v);
        leftEdge = v->frame().maxX();
    }
    if (auto right = top_->rightBarButtonItem()) {
        auto v = right->barView(tintColor_);
        Rect f = v->frame();
        if (!right->customView())
            v->setFrame({b.width() - kItemMargin - f.width(), b.midY() - f.height() / 2, f.width(), f.height()});
        addSubview(v);
        rightEdge = v->frame().minX();
    }
    placeTitleBetween(leftEdge, rightEdge);
}

void NavigationBar::placeTitleBetween(double leftEdge, double rightEdge) {
    const auto& title = titleLabel_->text();
    if (!title || title->empty()) return;
    // The title stays centred on the bar while the items leave it room; a wide item (a custom view
    // that holds a title of its own) moves it into the room between them instead of under them.
    Rect f = titleLabel_->frame();
    double width = std::min(titleLabel_->font().sizeOfText(*title).width, f.width());
    double from = f.midX() - width / 2, to = f.midX() + width / 2;
    if (from >= leftEdge + kItemMargin && to <= rightEdge - kItemMargin) return;
    double roomLeft = leftEdge + kItemMargin, roomRight = std::max(roomLeft, rightEdge - kItemMargin);
    titleLabel_->setFrame({roomLeft, f.minY(), roomRight - roomLeft, f.height()});
}

void NavigationBar::drawContent(cairo_t* cr) const {
    // The band between the bar and the top of its superview (the status bar's place) takes the bar's
    // background; the band is drawn, not hit: touches there are not the bar's.
    double above = frame().minY();
    const Color& bg = backgroundColor();
    if (barPosition_ != BarPosition::TopAttached || above <= 0 || bg.isClear()) return;
    Rect b = bounds();
    cairo_rectangle(cr, b.minX(), b.minY() - above, b.width(), above);
    cairo_set_source_rgba(cr, bg.red(), bg.green(), bg.blue(), bg.alpha());
    cairo_fill(cr);
}

}  // namespace platform
