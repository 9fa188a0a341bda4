// The timer tab: the header band; the wheels of hours and minutes on a white panel (the cover of
// an unavailable timer is laid over the same panel by the screen); the line over the countdown, the
// countdown on its dial, and the start and stop buttons.
#include "app/Classes/Control/LHTimingVCInterface.h"

#include "app/Classes/Control/LHControlHeader.h"
#include "app/Classes/Control/LHOfflineNotice.h"
#include "app/Classes/Control/LHTimingVC.h"
#include "app/Classes/Other/LHAction.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Screen.h"

namespace LHTimingVCInterface {
namespace {

std::shared_ptr<platform::View> build(platform::ViewController& owner) {
    auto& screen = dynamic_cast<LHTimingVC&>(owner);
    auto target = std::static_pointer_cast<LHTimingVC>(screen.shared_from_this());
    auto bounds = platform::Screen::mainScreen().bounds();
    double width = bounds.width();
    auto view = std::make_shared<platform::View>(bounds);
    LHControlHeader::add(view, platform::LocalizedString("timing"),
                         LH::action(std::weak_ptr<LHTimingVC>(target), &LHTimingVC::backButton), target);

    auto top = std::make_shared<platform::View>(platform::Rect{0, LHControlHeader::kHeight, width, 236});
    top->setBackgroundColor(platform::Color::whiteColor());
    view->addSubview(top);
    screen.topView = top;
    // Each wheel's rows centred left of where the screen puts its unit label (x = W/2 - 75 and
    // W/2 + 80 at y = 160 on this screen), the middle band at the labels' height.
    auto picker = std::make_shared<platform::PickerView>(platform::Rect{width / 2 - 172.5, 6, 310, 220});
    top->addSubview(picker);
    screen.pickerView = picker;
    auto unused = std::make_shared<platform::TimerLabel>(platform::Rect{0, 0, 0, 0});
    unused->setHidden(true);
    top->addSubview(unused);
    screen.timeLabel = unused;

    auto line = std::make_shared<platform::Label>(platform::Rect{20, 312, width - 40, 24});
    line->setTextAlignment(platform::TextAlignment::Center);
    line->setFont(platform::Font::systemFontOfSize(15));
    line->setTextColor(LH::colorWithR(90, 90, 90));
    view->addSubview(line);
    screen.kaijiLabel = line;
    auto dial = std::make_shared<platform::ImageView>(platform::Rect{(width - 300) / 2, 342, 300, 80});
    dial->setImage(platform::Image::imageNamed("倒计时底"));
    view->addSubview(dial);
    screen.imageView = dial;
    auto countdown = std::make_shared<platform::TimerLabel>(platform::Rect{(width - 300) / 2, 342, 300, 80});
    countdown->setTextAlignment(platform::TextAlignment::Center);
    countdown->setTextColor(LH::colorWithR(0, 154, 56));
    view->addSubview(countdown);
    screen.countDownlabel = countdown;
    auto hours = std::make_shared<platform::Label>(platform::Rect{0, 0, 0, 0});
    hours->setHidden(true);
    view->addSubview(hours);
    screen.hourLB = hours;

    auto makeButton = [&](double x, void (LHTimingVC::*action)(), const char* picture) {
        auto button = std::make_shared<platform::Button>(platform::Rect{x, 452, 130, 46});
        button->setBackgroundImage(platform::Image::imageNamed(picture), platform::ControlStateNormal);
        button->setTitleColor(platform::Color::whiteColor(), platform::ControlStateNormal);
        button->titleLabel()->setFont(platform::Font::boldSystemFontOfSize(17));
        LH::onTap(button, target, action);
        view->addSubview(button);
        return button;
    };
    // Idle until a status says otherwise, as the screen draws an idle timer: their white titles
    // stand on their pictures even before the device has answered.
    screen.startBtn = makeButton(width / 2 - 145, &LHTimingVC::start, LHTimingVC::kStartImage);
    screen.pauseBtn = makeButton(width / 2 + 15, &LHTimingVC::pause, LHTimingVC::kStopImage);
    screen.offlineNotice = LHOfflineNotice::addUnderHeader(view);
    return view;
}

}  // namespace

void registerFile() {
    static const bool registered = [] {
        platform::InterfaceFile::registerFile("LHTimingVC", build);
        return true;
    }();
    (void)registered;
}

}  // namespace LHTimingVCInterface
