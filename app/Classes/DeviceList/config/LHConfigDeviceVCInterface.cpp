/*
 * Builds the provisioning screen's view in code and wires its outlets. The heading, the ring and
 * the status label go into the screen's weak fields, and the cancel button calls the screen's
 * cancel. registerFile stores `build` under the name LHConfigDeviceVC's constructor passes to its
 * base, so the view is built here when it loads.
 */
#include "app/Classes/DeviceList/config/LHConfigDeviceVCInterface.h"

#include "app/Classes/DeviceList/config/LHConfigDeviceVC.h"
#include "app/Classes/Other/LHAction.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Screen.h"

namespace LHConfigDeviceVCInterface {
namespace {

std::shared_ptr<platform::View> build(platform::ViewController& owner) {
    // The reference cast throws std::bad_cast if the file is built for a controller of another
    // type.
    auto& screen = dynamic_cast<LHConfigDeviceVC&>(owner);
    auto bounds = platform::Screen::mainScreen().bounds();
    double width = bounds.width();
    auto view = std::make_shared<platform::View>(bounds);

    auto heading = std::make_shared<platform::Label>(platform::Rect{20, 94, width - 40, 30});
    heading->setTextAlignment(platform::TextAlignment::Center);
    heading->setFont(platform::Font::boldSystemFontOfSize(20));
    heading->setTextColor(LH::colorWithR(24, 31, 33));
    view->addSubview(heading);
    screen.headingLabel = heading;

    // Centred: on a 375-point screen x = (375 − 220) / 2 = 77.5, and the ring spans y 150 to 370,
    // above the status line at 400.
    auto ring = std::make_shared<VLCircleProgress>(platform::Rect{(width - 220) / 2, 150, 220, 220});
    ring->textLabel->setFont(platform::Font::systemFontOfSize(44));
    view->addSubview(ring);
    screen.progressView = ring;

    auto status = std::make_shared<platform::Label>(platform::Rect{20, 400, width - 40, 50});
    status->setTextAlignment(platform::TextAlignment::Center);
    status->setNumberOfLines(0);
    status->setFont(platform::Font::systemFontOfSize(16));
    status->setTextColor(LH::colorWithR(90, 90, 90));
    view->addSubview(status);
    screen.configshareLabel = status;

    // Pinned 100 points above the screen's bottom and 45 points in from each side.
    auto cancel = std::make_shared<platform::Button>(platform::Rect{45, bounds.height() - 100, width - 90, 40});
    cancel->setTitle(platform::LocalizedString("cancel"), platform::ControlStateNormal);
    cancel->setTitleColor(LH::colorWithR(90, 90, 90), platform::ControlStateNormal);
    cancel->setCornerRadius(6);
    cancel->setBorderWidth(1);
    cancel->setBorderColor(LH::colorWithR(198, 198, 198));
    cancel->setBackgroundColor(platform::Color::whiteColor());
    // shared_from_this needs the screen to be held by a shared_ptr already when its view is built.
    auto target = std::static_pointer_cast<LHConfigDeviceVC>(screen.shared_from_this());
    LH::onTap(cancel, target, &LHConfigDeviceVC::cancel);
    view->addSubview(cancel);
    return view;
}

}  // namespace

void registerFile() {
    // The static local makes registration happen once per process, on the first screen
    // constructed.
    static const bool registered = [] {
        platform::InterfaceFile::registerFile("LHConfigDeviceVC", build);
        return true;
    }();
    (void)registered;
}

}  // namespace LHConfigDeviceVCInterface
