/*
 * Builds a left bar item as a custom view half the screen wide and 44 high. From left to right it
 * holds a 40 wide icon button, a white separator 1.5 wide starting 15 points after the button, and
 * a white 20 point title 10 points after the separator.
 */
#include "app/Classes/Other/UIBarButtonItem+LH.h"

#include "app/Classes/Other/UIImage+LH.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace LH {

std::shared_ptr<platform::BarButtonItem> itemWithIcon(const std::string& icon, const std::optional<std::string>&,
                                                      std::weak_ptr<void> target, std::function<void()> action,
                                                      const std::string& title) {
    // On a 320 wide screen this makes the container 160 wide.
    double width = platform::Screen::mainScreen().bounds().width() / 2;
    // The bar places a custom view where its frame says, inside the bar: the 20 points of the
    // status bar above the bar are not the container's to skip.
    auto container = std::make_shared<platform::View>(platform::Rect{0, 0, width, 44});
    container->setBackgroundColor(platform::Color::clearColor());

    auto button = std::make_shared<platform::Button>(platform::Rect{0, 0, 40, 44});
    button->setImage(imageWithName(icon), platform::ControlStateNormal);
    // With no action the icon still shows, but a tap does nothing.
    if (action) {
        button->addTarget(
            std::move(target), [action](const std::shared_ptr<platform::Control>&) { action(); },
            platform::ControlEventTouchUpInside);
    }
    container->addSubview(button);

    // The separator starts at x 55 (40 + 15) and spans y 5 to 39 of the 44 high bar.
    auto separator = std::make_shared<platform::View>(platform::Rect{button->frame().maxX() + 15, 5, 1.5, 34});
    separator->setBackgroundColor(platform::Color::whiteColor());
    container->addSubview(separator);

    // The label starts at x 65 (55 + 10) and is 170 wide and the full 44 high.
    auto label = std::make_shared<platform::Label>(platform::Rect{separator->frame().minX() + 10, 0, 170, 44});
    label->setTextColor(platform::Color::whiteColor());
    label->setFont(platform::Font::systemFontOfSize(20));
    label->setText(title);
    container->addSubview(label);

    return platform::BarButtonItem::withCustomView(container);
}

}  // namespace LH
