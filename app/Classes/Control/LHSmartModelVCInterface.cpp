// The smart tab: the header band, the air panel (the grade's picture behind the PM2.5 value, the
// grade, the temperature and the humidity) and the smart mode switch with its line.
#include "app/Classes/Control/LHSmartModelVCInterface.h"

#include "app/Classes/Control/LHControlHeader.h"
#include "app/Classes/Control/LHOfflineNotice.h"
#include "app/Classes/Control/LHSmartModelVC.h"
#include "app/Classes/Other/LHAction.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Screen.h"

namespace LHSmartModelVCInterface {
namespace {

// Adds a centred label of the given colour. Fonts are set later: by the screen's viewDidLoad for
// the readings, and here for the switch line.
std::shared_ptr<platform::Label> addLabel(const std::shared_ptr<platform::View>& view, const platform::Rect& frame,
                                          const platform::Color& color) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTextColor(color);
    view->addSubview(label);
    return label;
}

// Builds the view for "LHSmartModelVC" and sets every outlet the screen's updateUIWithArray and
// showOnlineState read.
std::shared_ptr<platform::View> build(platform::ViewController& owner) {
    auto& screen = dynamic_cast<LHSmartModelVC&>(owner);
    auto target = std::static_pointer_cast<LHSmartModelVC>(screen.shared_from_this());
    auto bounds = platform::Screen::mainScreen().bounds();
    double width = bounds.width();
    auto view = std::make_shared<platform::View>(bounds);
    LHControlHeader::add(view, platform::LocalizedString("smart"),
                         LH::action(std::weak_ptr<LHSmartModelVC>(target), &LHSmartModelVC::backButton), target);

    // The panel is 300 tall from the header's bottom. Its picture is set per grade, or the
    // no-reading picture, by updateUIWithArray.
    auto panel = std::make_shared<platform::ImageView>(platform::Rect{0, LHControlHeader::kHeight, width, 300});
    view->addSubview(panel);
    screen.backView = panel;
    auto white = platform::Color::whiteColor();
    // The readings labels are white at fixed heights from the top, added after the panel and drawn
    // over its picture.
    screen.PM25LB = addLabel(view, {20, 110, width - 40, 30}, white);
    screen.airLevelLB = addLabel(view, {20, 150, width - 40, 30}, white);
    // Temperature and humidity split the width: on 375 wide, temperature spans 20 to 187.5 and
    // humidity 187.5 to 355.
    screen.tempLB = addLabel(view, {20, 230, width / 2 - 20, 50}, white);
    screen.humidityLB = addLabel(view, {width / 2, 230, width / 2 - 20, 50}, white);

    constexpr double kSize = 110;
    // The switch is centred: (375 − 110) / 2 = 132.5. It spans 395 to 505, and its line starts at
    // 515.
    auto button = std::make_shared<platform::Button>(platform::Rect{(width - kSize) / 2, 395, kSize, kSize});
    // Grey while smart mode is off, green while it is on (the screen selects it then).
    button->setImage(platform::Image::imageNamed("智能-1"), platform::ControlStateNormal);
    button->setImage(platform::Image::imageNamed("智能-2"), platform::ControlStateSelected);
    button->setBackgroundColor(white);
    // A corner radius of half the side turns the square button into a circle.
    button->setCornerRadius(kSize / 2);
    button->setBorderWidth(2);
    // The grey border is the look the screen gives the switch while smart mode is off;
    // updateUIWithArray turns it green while smart mode is on.
    button->setBorderColor(LH::colorWithR(170, 170, 170));
    LH::onTap(button, target, &LHSmartModelVC::smartBtnClick);
    view->addSubview(button);
    screen.smartBtn = button;
    auto line = addLabel(view, {20, 515, width - 40, 30}, LH::colorWithR(90, 90, 90));
    line->setFont(platform::Font::systemFontOfSize(17));
    screen.smartLabel = line;
    // The notice goes under the header band, across the panel's top edge.
    screen.offlineNotice = LHOfflineNotice::addUnderHeader(view);
    return view;
}

}  // namespace

void registerFile() {
    // A static local's initializer runs once per process, so every construction after the first
    // skips registration.
    static const bool registered = [] {
        platform::InterfaceFile::registerFile("LHSmartModelVC", build);
        return true;
    }();
    (void)registered;
}

}  // namespace LHSmartModelVCInterface
