// The functions tab: the header band and the five function buttons, each a card showing its
// function off (normal) or on (selected), with its label in the card's bottom right corner. Every
// button sends functionBtn with its tag. setButton places and shows them by the model.
#include "app/Classes/Control/LHFunctionVCInterface.h"

#include "app/Classes/Control/LHControlHeader.h"
#include "app/Classes/Control/LHFunctionVC.h"
#include "app/Classes/Control/LHOfflineNotice.h"
#include "app/Classes/Other/LHAction.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Screen.h"

namespace LHFunctionVCInterface {
namespace {

struct Card {
    long tag;
    const char* picture;  // "<picture>-关" off, "<picture>-开" on
    std::weak_ptr<platform::Button> LHFunctionVC::*button;
    std::weak_ptr<platform::Label> LHFunctionVC::*label;
};

std::shared_ptr<platform::View> build(platform::ViewController& owner) {
    auto& screen = dynamic_cast<LHFunctionVC&>(owner);
    auto target = std::static_pointer_cast<LHFunctionVC>(screen.shared_from_this());
    auto bounds = platform::Screen::mainScreen().bounds();
    auto view = std::make_shared<platform::View>(bounds);
    LHControlHeader::add(view, platform::LocalizedString("features"),
                         LH::action(std::weak_ptr<LHFunctionVC>(target), &LHFunctionVC::listBtn), target);
    const Card cards[] = {
        {1, "紫外线", &LHFunctionVC::fuyangImage, &LHFunctionVC::ionsLB},
        {2, "负离子", &LHFunctionVC::liziImage, &LHFunctionVC::ozoneLB},
        {3, "臭氧", &LHFunctionVC::jiareImage, &LHFunctionVC::O3LB},
        {4, "加湿", &LHFunctionVC::wetBtn, &LHFunctionVC::humiLB},
        {5, "静电", &LHFunctionVC::jingdianBtn, &LHFunctionVC::jingdianLB},
    };
    for (const auto& card : cards) {
        // Rows 0 to 3 down the middle; the fifth card beside the fourth, for models that show all.
        platform::Rect frame = LHFunctionVC::cardFrame(static_cast<int>(std::min(card.tag, 4L) - 1),
                                                       LHControlHeader::kHeight, card.tag == 5);
        auto button = std::make_shared<platform::Button>(frame);
        button->setTag(card.tag);
        button->setBackgroundImage(platform::Image::imageNamed(std::string(card.picture) + "-关"),
                                   platform::ControlStateNormal);
        button->setBackgroundImage(platform::Image::imageNamed(std::string(card.picture) + "-开"),
                                   platform::ControlStateSelected);
        std::weak_ptr<LHFunctionVC> weak = target;
        long tag = card.tag;
        button->addTarget(
            target,
            [weak, tag](const std::shared_ptr<platform::Control>&) {
                if (auto self = weak.lock()) self->functionBtn(tag);
            },
            platform::ControlEventTouchUpInside);
        view->addSubview(button);
        screen.*(card.button) = button;
        auto label = std::make_shared<platform::Label>(platform::Rect{frame.maxX() - 60, frame.maxY() - 25, 55, 25});
        label->setTextAlignment(platform::TextAlignment::Right);
        label->setFont(platform::Font::systemFontOfSize(14));
        // A longer name than the card's corner holds ("Humidify") is set smaller, not cut short.
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.7);
        label->setTextColor(LH::colorWithR(60, 60, 60));
        view->addSubview(label);
        screen.*(card.label) = label;
    }
    if (auto fifth = screen.jingdianLB.lock()) fifth->setText(platform::LocalizedString("jingdian_title"));
    screen.offlineNotice = LHOfflineNotice::addUnderHeader(view);
    return view;
}

}  // namespace

void registerFile() {
    static const bool registered = [] {
        platform::InterfaceFile::registerFile("LHFunctionVC", build);
        return true;
    }();
    (void)registered;
}

}  // namespace LHFunctionVCInterface
