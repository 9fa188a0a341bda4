/*
 * Lays out the hint screen in code and registers that layout under the interface-file name the
 * controller passes to its base, so the view is built by `build` when it loads. `build` hands the
 * hint label back through the weak `tipsLB` field, which viewDidLoad then fills with localized
 * text.
 */
#include "app/Classes/DeviceList/config/BindDeviceViewController.h"

#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file "BindDeviceViewController", laid out in code: a picture and the hint below it.
std::shared_ptr<platform::View> build(platform::ViewController& owner) {
    // The reference cast throws std::bad_cast if the builder is ever handed a controller of
    // another type.
    auto& screen = dynamic_cast<BindDeviceViewController&>(owner);
    auto bounds = platform::Screen::mainScreen().bounds();
    double width = bounds.width();
    auto view = std::make_shared<platform::View>(bounds);
    // Centred horizontally: on a 375-point-wide screen x = (375 − 160) / 2 = 107.5.
    auto picture = std::make_shared<platform::ImageView>(platform::Rect{(width - 160) / 2, 110, 160, 160});
    picture->setImage(platform::Image::imageNamed("find_heater"));
    view->addSubview(picture);
    auto tips = std::make_shared<platform::Label>(platform::Rect{30, 300, width - 60, 120});
    tips->setTextAlignment(platform::TextAlignment::Center);
    tips->setNumberOfLines(0);
    tips->setFont(platform::Font::systemFontOfSize(16));
    tips->setTextColor(LH::colorWithR(60, 60, 60));
    view->addSubview(tips);
    screen.tipsLB = tips;
    return view;
}

}  // namespace

BindDeviceViewController::BindDeviceViewController()
    : platform::ViewController(std::string("BindDeviceViewController")) {
    // The static local runs the registration once per process, however many screens are made, and
    // C++ initialises it thread-safely.
    static const bool registered = [] {
        platform::InterfaceFile::registerFile("BindDeviceViewController", build);
        return true;
    }();
    (void)registered;
}

void BindDeviceViewController::viewDidLoad() {
    setTitle(platform::LocalizedString("add_device"));
    view()->setBackgroundColor(LH::colorWithR(237, 238, 239));
    // The label is held weakly; if the view was not built through `build`, it is absent and the
    // text is skipped.
    if (auto tips = tipsLB.lock()) tips->setText(platform::LocalizedString("connecttodevice_body"));
}
