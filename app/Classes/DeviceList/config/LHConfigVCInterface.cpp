/*
 * Builds the LAN provisioning screen's view in code and registers that builder under the interface
 * file name "LHConfigVC". The builder lays a tips label, a progress ring, a percentage label and a
 * cancel button over a view the size of the main screen. It stores each one in the owning
 * LHConfigVC's weak outlets, and the returned view's subviews hold the strong references.
 */
#include "app/Classes/DeviceList/config/LHConfigVCInterface.h"

#include "app/Classes/DeviceList/config/LHConfigVC.h"
#include "app/Classes/Other/LHAction.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Screen.h"

namespace LHConfigVCInterface {
namespace {

// The owner must be an LHConfigVC, because dynamic_cast to a reference throws std::bad_cast for
// any other type. The outlets are weak, so only the view tree keeps these controls alive.
std::shared_ptr<platform::View> build(platform::ViewController& owner) {
    auto& screen = dynamic_cast<LHConfigVC&>(owner);
    auto bounds = platform::Screen::mainScreen().bounds();
    double width = bounds.width();
    auto view = std::make_shared<platform::View>(bounds);

    auto tips = std::make_shared<platform::Label>(platform::Rect{30, 100, width - 60, 50});
    tips->setTextAlignment(platform::TextAlignment::Center);
    tips->setNumberOfLines(0);
    tips->setFont(platform::Font::systemFontOfSize(17));
    tips->setTextColor(LH::colorWithR(60, 60, 60));
    view->addSubview(tips);
    screen.tipsLB = tips;

    // The 200-point ring is centred across the screen: on a 375-point width its x is (375 - 200) /
    // 2 = 87.5.
    auto ring = std::make_shared<platform::RingProgressView>(platform::Rect{(width - 200) / 2, 180, 200, 200});
    ring->setTintColor(LH::colorWithR(0, 159, 84));
    view->addSubview(ring);
    screen.progressView = ring;

    // The ring takes it as its central view.
    auto percent = std::make_shared<platform::Label>(platform::Rect{0, 0, 120, 60});
    percent->setTextAlignment(platform::TextAlignment::Center);
    percent->setFont(platform::Font::systemFontOfSize(36));
    screen.percentLB = percent;
    view->addSubview(percent);

    // The button keeps 45-point side margins and its top sits 120 points above the bottom, so on a
    // 667-point height the top is at 547.
    auto cancel = std::make_shared<platform::Button>(platform::Rect{45, bounds.height() - 120, width - 90, 40});
    cancel->setTitleColor(LH::colorWithR(90, 90, 90), platform::ControlStateNormal);
    cancel->setCornerRadius(6);
    cancel->setBorderWidth(1);
    cancel->setBorderColor(LH::colorWithR(198, 198, 198));
    cancel->setBackgroundColor(platform::Color::whiteColor());
    // Taps reach cancel on this screen, so the screen must already be owned by a shared_ptr when
    // the file is built.
    auto target = std::static_pointer_cast<LHConfigVC>(screen.shared_from_this());
    LH::onTap(cancel, target, &LHConfigVC::cancel);
    view->addSubview(cancel);
    screen.cancelBtn = cancel;
    return view;
}

}  // namespace

// The static's initializer runs only on the first call, so later calls register nothing again.
void registerFile() {
    static const bool registered = [] {
        platform::InterfaceFile::registerFile("LHConfigVC", build);
        return true;
    }();
    (void)registered;
}

}  // namespace LHConfigVCInterface
