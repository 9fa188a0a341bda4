/*
 * Builds a hidden banner label and keeps it in step with the device's state. reason() chooses the
 * words, update() applies them to a weakly held label and reports whether the banner shows, and
 * follow() wraps update in a callback for status handlers and LHLiveFeed::follow.
 */
#include "app/Classes/Control/LHOfflineNotice.h"

#include "app/Classes/Control/LHControlHeader.h"
#include "app/Classes/Control/LHLiveFeed.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"

namespace LHOfflineNotice {

// The banner starts hidden, so a screen shows nothing until update decides. Its font may shrink to
// 70% to keep the words on one line.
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
    // The banner is 30 tall and starts where the header band ends, as wide as the view is when
    // this is called.
    return add(view, {0, LHControlHeader::kHeight, view->bounds().width(), 30});
}

std::string notLiveText() { return platform::LocalizedString("no_live_updates"); }

std::optional<std::string> reason() {
    // Not live comes first: whether the device is online is itself among what is not known.
    if (!LHLiveFeed::isLive()) return notLiveText();
    if (!LHDeviceStatus::sharedDeviceStatus()->isOnlind) return platform::LocalizedString("notOnlinedev");
    return std::nullopt;
}

bool update(const std::weak_ptr<platform::Label>& notice) {
    auto why = reason();
    // The reason is returned even when the label is gone, so callers still dim their content.
    if (auto label = notice.lock()) {
        // A hidden banner keeps its last words; they are replaced before it shows again.
        if (why) label->setText(*why);
        label->setHidden(!why);
    }
    return why.has_value();
}

std::function<void()> follow(std::weak_ptr<platform::Label> notice) {
    // The callback keeps only the weak pointer, so it never keeps the banner alive.
    return [notice = std::move(notice)] { update(notice); };
}

}  // namespace LHOfflineNotice
