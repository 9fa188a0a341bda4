#pragma once
// The status feed of a control tab that keeps the list it draws (the functions, fan speed and timer
// tabs): each status list of the open device becomes the tab's `sourceArray` and is drawn, and the
// tab's offline notice follows the device going offline and coming back. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/Classes/Control/LHOfflineNotice.h"
#include "app/Classes/Main/LHStatusTopic.h"

namespace LHTabStatus {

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
        LHOfflineNotice::follow(tab->offlineNotice));
}

}  // namespace LHTabStatus
