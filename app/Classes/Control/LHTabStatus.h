#pragma once
// The status feed of a control tab that keeps the list it draws (the functions, fan speed and timer
// tabs): each status list of the open device becomes the tab's `sourceArray` and is drawn, and the
// tab's offline notice follows the device going offline and coming back, and its state stopping and
// starting to be live. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Classes/Control/LHLiveFeed.h"
#include "app/Classes/Control/LHOfflineNotice.h"
#include "app/Classes/Main/LHStatusTopic.h"

namespace LHTabStatus {

// What `tab` does when the device goes offline or comes back, or its state stops or starts being
// live: its own showOnlineState where it has one (a tab that lays itself out around the notice),
// else the notice alone.
template <class Tab>
std::function<void()> onlineFollower(const std::shared_ptr<Tab>& tab) {
    if constexpr (requires(Tab & t) { t.showOnlineState(); }) {
        std::weak_ptr<Tab> weak = tab;
        return [weak] {
            if (auto self = weak.lock()) self->showOnlineState();
        };
    } else {
        return LHOfflineNotice::follow(tab->offlineNotice);
    }
}

// The handler for `tab`, which it holds weakly, drawing each list with `draw`.
template <class Tab>
VLMqttMessageBlock handler(const std::shared_ptr<Tab>& tab, void (Tab::*draw)(const std::vector<std::string>&)) {
    std::weak_ptr<Tab> weak = tab;
    return LHStatusTopic::statusHandler(
        [weak, draw](const std::vector<std::string>& fields) {
            auto self = weak.lock();
            if (!self) return;
            self->sourceArray = fields;
            ((*self).*draw)(self->sourceArray);
        },
        onlineFollower(tab));
}

// What a tab does last as it comes into view: takes the push feed, drawing each list with `draw`,
// and has the live feed follow it.
template <class Tab>
void takeFeed(const std::shared_ptr<Tab>& tab, void (Tab::*draw)(const std::vector<std::string>&)) {
    LHStatusTopic::install(handler(tab, draw));
    LHLiveFeed::follow(tab, onlineFollower(tab));
}

}  // namespace LHTabStatus
