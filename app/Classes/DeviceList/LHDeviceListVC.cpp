#include "app/Classes/DeviceList/LHDeviceListVC.h"

#include <memory>

#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"

void LHDeviceListVC::viewDidLoad() {
    setTitle(platform::LocalizedString("device_title"));
    view()->setBackgroundColor(LH::colorWithR(237, 238, 239));
    auto note = std::make_shared<platform::Label>(platform::Rect{20, 100, view()->bounds().width() - 40, 60});
    note->setNumberOfLines(0);
    note->setTextAlignment(platform::TextAlignment::Center);
    note->setTextColor(LH::colorWithR(120, 120, 120));
    note->setText(kStandInNote);
    view()->addSubview(note);
}
