#pragma once
// The navigation bar (UINavigationBar): shows the top screen's title and bar items, and a back
// button when the screen has no left item and a screen lies below it.
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

namespace platform {

// Settings every new bar starts with (the appearance proxy).
struct NavigationBarAppearance {
    std::optional<Color> barTintColor;
    std::optional<Color> tintColor;
    std::optional<Color> titleColor;
    std::optional<Font> titleFont;
};

// Where a bar stands (UIBarPosition): a bar attached to the top of the screen, as a navigation
// controller's is, reaches up behind the status bar with its background.
enum class BarPosition { Any, Top, TopAttached };

class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;
    static NavigationBarAppearance& appearance();
    NavigationBar();

    const Color& barTintColor() const { return barTintColor_; }
    void setBarTintColor(const Color& c) { barTintColor_ = c, setBackgroundColor(c); }
    const Color& tintColor() const { return tintColor_; }
    void setTintColor(const Color& c) { tintColor_ = c, setNeedsLayout(); }
    void setTitleTextAttributes(std::optional<Color> color, std::optional<Font> font);
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    BarPosition barPosition() const { return barPosition_; }
    void setBarPosition(BarPosition p) { barPosition_ = p; }

    // The item shown, the item below it (for the back button), and what the back button does.
    void showItem(std::shared_ptr<NavigationItem> top, std::shared_ptr<NavigationItem> back,
                  std::function<void()> backAction);
    void layoutSubviews() override;
    void drawContent(cairo_t* cr) const override;

private:
    // The room kept between the bar's edges, its items and its title.
    static constexpr double kItemMargin = 8;
    void placeTitleBetween(double leftEdge, double rightEdge);

    BarPosition barPosition_ = BarPosition::Any;
    Color barTintColor_;
    Color tintColor_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<NavigationItem> top_, back_;
    std::shared_ptr<BarButtonItem> backItem_;
    std::function<void()> backAction_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace platform
