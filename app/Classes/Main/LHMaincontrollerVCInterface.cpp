/*
 * Builds the main control screen's view tree in code and registers it with the platform's
 * interface-file loader under the name "LHMaincontrollerVC". When that file is loaded for a
 * screen, build casts the owner to LHMaincontrollerVC and creates each view. It stores every label
 * and button into the screen's weak outlets and wires each tap to one of the screen's actions
 * through LH::onTap, with a shared pointer to the screen as the target. Positions are fixed
 * offsets, except that horizontal placement follows the main screen's width.
 */
#include "app/Classes/Main/LHMaincontrollerVCInterface.h"

#include "app/Classes/Control/LHOfflineNotice.h"
#include "app/Classes/Main/LHMaincontrollerVC.h"
#include "app/Classes/Other/LHAction.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Screen.h"

namespace LHMaincontrollerVCInterface {
namespace {

using platform::Rect;

// Every label this makes is white, in the system font at `size`, and already added to `view`;
// callers keep the result only in weak outlets.
std::shared_ptr<platform::Label> addLabel(const std::shared_ptr<platform::View>& view, const Rect& frame, double size,
                                          platform::TextAlignment alignment) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setTextAlignment(alignment);
    label->setFont(platform::Font::systemFontOfSize(size));
    label->setTextColor(platform::Color::whiteColor());
    view->addSubview(label);
    return label;
}

std::shared_ptr<platform::View> build(platform::ViewController& owner) {
    // A reference dynamic_cast throws std::bad_cast when the owner is not an LHMaincontrollerVC,
    // so this file serves that class alone.
    auto& screen = dynamic_cast<LHMaincontrollerVC&>(owner);
    // shared_from_this needs the screen to be owned by a shared_ptr already, which is the pointer
    // every tap handler is bound to.
    auto target = std::static_pointer_cast<LHMaincontrollerVC>(screen.shared_from_this());
    auto bounds = platform::Screen::mainScreen().bounds();
    double width = bounds.width();
    auto view = std::make_shared<platform::View>(bounds);
    // Added first, so every later subview is drawn above the background.
    auto background = std::make_shared<platform::ImageView>(platform::Image::imageNamed("主界面背景"));
    background->setFrame(bounds);
    view->addSubview(background);

    auto back = std::make_shared<platform::Button>(Rect{8, 24, 44, 44});
    back->setImage(platform::Image::imageNamed("返回"), platform::ControlStateNormal);
    LH::onTap(back, target, &LHMaincontrollerVC::backAction);
    view->addSubview(back);
    screen.backButton = back;

    screen.timeToday =
        addLabel(view, {0, 84, width, 70}, LHMaincontrollerVC::kClockFontSize, platform::TextAlignment::Center);
    screen.timeAndadress = addLabel(view, {0, 156, width, 24}, 16, platform::TextAlignment::Center);

    // The weather card: the city and the weather on the left, the temperature large on the right.
    auto card = std::make_shared<platform::View>(Rect{20, 205, width - 40, 86});
    // Translucent white at 14% alpha, so the background image shows through the card.
    card->setBackgroundColor(platform::Color(1, 1, 1, 0.14));
    card->setCornerRadius(12);
    view->addSubview(card);
    // The card's labels are added to the view, not the card, so their frames are in view
    // coordinates: the card's origin (20, 205) plus an 18 by 12 inset gives (38, 217).
    screen.didianLabel = addLabel(view, {38, 217, 190, 28}, 20, platform::TextAlignment::Left);
    screen.tianqi = addLabel(view, {38, 249, 190, 28}, 16, platform::TextAlignment::Left);
    // With x = width - 170 and 132 wide, the right edge is width - 38, which is 18 in from the
    // card's right edge at width - 20, the same inset as the left labels.
    screen.shiwenLabel = addLabel(view, {width - 170, 214, 132, 64}, 40, platform::TextAlignment::Right);
    // Between the weather card and the entries, while the device is offline.
    auto offline = LHOfflineNotice::add(view, {20, 300, width - 40, 30});
    offline->setCornerRadius(8);
    offline->setClipsToBounds(true);
    screen.offlineNotice = offline;

    // The five entries: three, then two, round buttons with their labels under them.
    struct Entry {
        const char* image;
        void (LHMaincontrollerVC::*action)();
        // A pointer to a data member, so the loop can store each new label into its own outlet
        // with `screen.*`.
        std::weak_ptr<platform::Label> LHMaincontrollerVC::*label;
    };
    const Entry entries[] = {
        {"APP-11-5", &LHMaincontrollerVC::gongnengAction, &LHMaincontrollerVC::gongneng},
        {"APP-11-6", &LHMaincontrollerVC::dingshiAction, &LHMaincontrollerVC::dingshi},
        {"APP-11-7", &LHMaincontrollerVC::fensuAction, &LHMaincontrollerVC::fengsu},
        {"智能-2", &LHMaincontrollerVC::jianceAction, &LHMaincontrollerVC::jiance},
        {"APP-11-9", &LHMaincontrollerVC::dianyuanAction, &LHMaincontrollerVC::dianyuan},
    };
    constexpr double kSize = 72;
    for (size_t i = 0; i < std::size(entries); ++i) {
        bool firstRow = i < 3;
        double columns = firstRow ? 3 : 2;
        double column = firstRow ? static_cast<double>(i) : static_cast<double>(i - 3);
        // The button is centred in its column: at width 375 the first row gets centres 62.5, 187.5
        // and 312.5, and the second row gets 93.75 and 281.25.
        double cx = width * (column + 0.5) / columns;
        // The second row is 130 points lower, which leaves room for a 72-point button plus its
        // label from y + 78 to y + 100.
        double y = firstRow ? 340 : 470;
        auto button = std::make_shared<platform::Button>(Rect{cx - kSize / 2, y, kSize, kSize});
        button->setBackgroundColor(platform::Color::whiteColor());
        button->setCornerRadius(kSize / 2);
        button->setImage(platform::Image::imageNamed(entries[i].image), platform::ControlStateNormal);
        // Tags run 1 to 5 in the order of `entries`.
        button->setTag(static_cast<long>(i + 1));
        LH::onTap(button, target, entries[i].action);
        view->addSubview(button);
        // Each label is 120 wide, centred on the button's centre, and 6 points below the button.
        screen.*(entries[i].label) =
            addLabel(view, {cx - 60, y + kSize + 6, 120, 22}, 15, platform::TextAlignment::Center);
    }
    return view;
}

}  // namespace

void registerFile() {
    // A function-local static is initialised exactly once, even with concurrent callers, so
    // repeated calls register the file only once.
    static const bool registered = [] {
        platform::InterfaceFile::registerFile("LHMaincontrollerVC", build);
        return true;
    }();
    (void)registered;
}

}  // namespace LHMaincontrollerVCInterface
