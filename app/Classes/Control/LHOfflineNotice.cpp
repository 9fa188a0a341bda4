#include "app/Classes/Control/LHOfflineNotice.h"

#include "app/Classes/Control/LHControlHeader.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"

namespace LHOfflineNotice {

std::shared_ptr<platform::Label> add(const std::shared_ptr<platform::View>& view, const platform::Rect& frame) {
    auto notice = std::make_shared<platform::Label>(frame);
    notice->setText(platform::LocalizedString("notOnlinedev"));
    notice->setTextAlignment(platform::TextAlignment::Center);
    notice->setFont(platform::Font::boldSystemFontOfSize(15));
    notice->setTextColor(platform::Color::whiteColor());
    notice->setBackgroundColor(LH::colorWithR(200, 60, 50));
    notice->setAdjustsFontSizeToFitWidth(true);
    notice->setMinimumScaleFactor(0.7);
    notice->setHidden(true);
    view->addSubview(notice);
    return notice;
}

std::shared_ptr<platform::Label> addUnderHeader(const std::shared_ptr<platform::View>& view) {
    return add(view, {0, LHControlHeader::kHeight, view->bounds().width(), 30});
}

bool update(const std::weak_ptr<platform::Label>& notice) {
    bool offline = !LHDeviceStatus::sharedDeviceStatus()->isOnlind;
    if (auto label = notice.lock()) label->setHidden(!offline);
    return offline;
}

std::function<void(bool)> follow(std::weak_ptr<platform::Label> notice) {
    return [notice = std::move(notice)](bool) { update(notice); };
}

}  // namespace LHOfflineNotice
