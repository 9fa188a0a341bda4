// The power tab: the header band, the round power button in the middle and the line under it.
#include "app/Classes/Control/LHPowerVCInterface.h"

#include "app/Classes/Control/LHControlHeader.h"
#include "app/Classes/Control/LHOfflineNotice.h"
#include "app/Classes/Control/LHPowerVC.h"
#include "app/Classes/Other/LHAction.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Screen.h"

namespace LHPowerVCInterface {
namespace {

// Builds the view for "LHPowerVC" and sets the screen's outlets, which updateUIWithArray reads
// once this has run.
std::shared_ptr<platform::View> build(platform::ViewController& owner) {
    auto& screen = dynamic_cast<LHPowerVC&>(owner);
    // The strong pointer wires the back action and the tap; shared_from_this needs the screen to
    // be owned by a shared_ptr.
    auto target = std::static_pointer_cast<LHPowerVC>(screen.shared_from_this());
    auto bounds = platform::Screen::mainScreen().bounds();
    auto view = std::make_shared<platform::View>(bounds);
    LHControlHeader::add(view, platform::LocalizedString("power"),
                         LH::action(std::weak_ptr<LHPowerVC>(target), &LHPowerVC::backButton), target);
    constexpr double kSize = 200;
    // The button is centred: on a 375-wide screen, x = (375 − 200) / 2 = 87.5. It spans 170 to
    // 370, leaving 30 above the line at 400.
    auto button = std::make_shared<platform::Button>(platform::Rect{(bounds.width() - kSize) / 2, 170, kSize, kSize});
    LH::onTap(button, target, &LHPowerVC::powerBtnClicl);
    view->addSubview(button);
    screen.powerBtn = button;
    auto text = std::make_shared<platform::Label>(platform::Rect{20, 400, bounds.width() - 40, 30});
    text->setTextAlignment(platform::TextAlignment::Center);
    text->setFont(platform::Font::systemFontOfSize(17));
    text->setTextColor(LH::colorWithR(90, 90, 90));
    view->addSubview(text);
    screen.textLB = text;
    // The notice sits at the header's height, across the screen, over where the content begins.
    screen.offlineNotice = LHOfflineNotice::addUnderHeader(view);
    return view;
}

}  // namespace

void registerFile() {
    // A static local's initializer runs once, so later screens do not register the file again.
    static const bool registered = [] {
        platform::InterfaceFile::registerFile("LHPowerVC", build);
        return true;
    }();
    (void)registered;
}

}  // namespace LHPowerVCInterface
