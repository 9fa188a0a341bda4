// The wind speed tab: the header band, the large speed button showing the level, the sleep tip
// under it and the explanation at the bottom.
#include "app/Classes/Control/LHWindSpeedVCInterface.h"

#include "app/Classes/Control/LHControlHeader.h"
#include "app/Classes/Control/LHOfflineNotice.h"
#include "app/Classes/Control/LHWindSpeedVC.h"
#include "app/Classes/Other/LHAction.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Screen.h"

namespace LHWindSpeedVCInterface {
namespace {

// Needs an owner that is an LHWindSpeedVC already held by a shared_ptr: the reference dynamic_cast
// throws std::bad_cast for any other owner, and shared_from_this needs an existing owning pointer.
std::shared_ptr<platform::View> build(platform::ViewController& owner) {
    auto& screen = dynamic_cast<LHWindSpeedVC&>(owner);
    auto target = std::static_pointer_cast<LHWindSpeedVC>(screen.shared_from_this());
    auto bounds = platform::Screen::mainScreen().bounds();
    double width = bounds.width();
    auto view = std::make_shared<platform::View>(bounds);
    // The back action gets only a weak pointer to the screen, so the header does not keep it
    // alive.
    LHControlHeader::add(view, platform::LocalizedString("windspeed"),
                         LH::action(std::weak_ptr<LHWindSpeedVC>(target), &LHWindSpeedVC::backButton), target);

    constexpr double kSize = 220;
    // Centred horizontally: a 375-wide screen gives x = (375 - 220) / 2 = 77.5.
    auto button = std::make_shared<platform::Button>(platform::Rect{(width - kSize) / 2, 100, kSize, kSize});
    LH::onTap(button, target, &LHWindSpeedVC::changeSpeed);
    view->addSubview(button);
    // The screen keeps only weak pointers to its views; the returned view tree owns them.
    screen.speedBtn = button;

    // Two lines: the smart mode tip is longer than the screen is wide.
    auto sleepTip = std::make_shared<platform::Label>(platform::Rect{20, 324, width - 40, 50});
    sleepTip->setNumberOfLines(2);
    sleepTip->setTextAlignment(platform::TextAlignment::Center);
    sleepTip->setFont(platform::Font::systemFontOfSize(16));
    sleepTip->setTextColor(LH::colorWithR(54, 119, 46));
    view->addSubview(sleepTip);
    screen.sleepTipsLabel = sleepTip;

    auto title = std::make_shared<platform::Label>(platform::Rect{24, 395, width - 48, 24});
    title->setFont(platform::Font::boldSystemFontOfSize(16));
    title->setTextColor(LH::colorWithR(60, 60, 60));
    view->addSubview(title);
    screen.tipsLB = title;
    auto content = std::make_shared<platform::Label>(platform::Rect{24, 422, width - 48, 90});
    content->setNumberOfLines(0);
    content->setFont(platform::Font::systemFontOfSize(14));
    content->setTextColor(LH::colorWithR(100, 100, 100));
    view->addSubview(content);
    screen.contentLB = content;
    // The offline notice is added after all other views, under the header band.
    screen.offlineNotice = LHOfflineNotice::addUnderHeader(view);
    return view;
}

}  // namespace

void registerFile() {
    static const bool registered = [] {
        // The function-local static runs its initialiser once, even if several threads call
        // registerFile at the same time, so the file is registered only once.
        platform::InterfaceFile::registerFile("LHWindSpeedVC", build);
        return true;
    }();
    (void)registered;
}

}  // namespace LHWindSpeedVCInterface
