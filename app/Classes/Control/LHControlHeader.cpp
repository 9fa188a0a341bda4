/*
 * Builds the shared header band in code and pops the whole tab area off its navigation stack.
 */
#include "app/Classes/Control/LHControlHeader.h"

#include "app/Classes/Other/UIColor+LH.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

namespace LHControlHeader {

std::shared_ptr<platform::Button> add(const std::shared_ptr<platform::View>& view, const std::string& title,
                                      platform::Control::Action back, const std::weak_ptr<void>& target) {
    double width = view->bounds().width();
    auto band = std::make_shared<platform::View>(platform::Rect{0, 0, width, kHeight});
    band->setBackgroundColor(LH::colorWithR(40, 160, 140));
    view->addSubview(band);
    // The title keeps 60 points clear on each side for the back button, and starts 20 points down,
    // under the status bar.
    auto label = std::make_shared<platform::Label>(platform::Rect{60, 20, width - 120, kHeight - 20});
    label->setText(title);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::Font::boldSystemFontOfSize(18));
    label->setTextColor(platform::Color::whiteColor());
    band->addSubview(label);
    auto button = std::make_shared<platform::Button>(platform::Rect{8, 20, 44, 44});
    button->setImage(platform::Image::imageNamed("返回"), platform::ControlStateNormal);
    button->addTarget(target, std::move(back), platform::ControlEventTouchUpInside);
    band->addSubview(button);
    // The button is returned so the caller can change it further.
    return button;
}

void leave(const platform::ViewController& screen) {
    auto area = screen.tabBarController();
    auto nav = area ? area->navigationController() : nullptr;
    // Outside a tab bar controller, or inside one with no navigation controller, nothing happens.
    if (nav) nav->popViewControllerAnimated(true);
}

}  // namespace LHControlHeader
