/*
 * Builds the action alert's view and runs its taps. loadView copies the action titles into an
 * AlertPanel, whose button callback reaches performAction by index through a weak reference.
 * performAction dismisses the alert before it calls the handler. Because the titles are copied
 * when the view loads, actions added after that never appear on the panel.
 */
#include "platform/ui/AlertController.h"

#include "platform/ui/AlertPanel.h"

namespace platform {

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message,
                                 AlertControllerStyle style)
    : message_(std::move(message)), style_(style) {
    setTitle(std::move(title));
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
}

void AlertController::addAction(AlertAction action) { actions_.push_back(std::move(action)); }

void AlertController::loadView() {
    auto panel = std::make_shared<AlertPanel>();
    std::vector<std::string> titles;
    for (auto& a : actions_) titles.push_back(a.title);
    // Weak, so the callback stored in the panel, which is this controller's own view, does not
    // keep the controller alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    panel->setContent(title(), message_, titles, [weak](size_t i) {
        if (auto self = std::static_pointer_cast<AlertController>(weak.lock())) self->performAction(i);
    });
    setView(panel);
}

void AlertController::performAction(size_t index) {
    if (index >= actions_.size()) return;
    // Keeps the controller alive through dismissal, which may drop its last other owner, until the
    // handler has run.
    auto self = shared_from_this();
    // The handler gets this copy, so it works on a stable value even while the controller is being
    // dismissed.
    AlertAction action = actions_[index];
    dismissViewController(true);
    if (action.handler) action.handler(action);
}

}  // namespace platform
