/*
 * Wraps platform::ProgressHUD for short messages. show and its three icon variants attach a
 * custom-image overlay that removes itself one second later. showMessage instead returns a dimmed
 * overlay that its caller must hide. Both turn a null view into the application's last window and
 * do nothing when there is none.
 */
#include "app/Classes/Other/MBProgressHUD+MJ.h"

#include "platform/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

namespace MJ {

namespace {

std::shared_ptr<platform::View> orLastWindow(std::shared_ptr<platform::View> view) {
    if (view) return view;
    auto windows = platform::Application::shared()->windows();
    // The last entry of windows() is taken; an empty list gives null, which the callers treat as
    // nothing to show on.
    return windows.empty() ? nullptr : windows.back();
}

}  // namespace

void show(const std::string& text, const std::string& icon, std::shared_ptr<platform::View> view) {
    view = orLastWindow(std::move(view));
    if (!view) return;
    auto hud = platform::ProgressHUD::showHUDAddedTo(view, true);
    hud->setDetailsLabelText(text);
    hud->setDetailsLabelFont(platform::Font::systemFontOfSize(17));
    hud->setCustomView(
        std::make_shared<platform::ImageView>(platform::Image::imageNamed("MBProgressHUD.bundle/" + icon)));
    hud->setMode(platform::ProgressHUDMode::CustomView);
    hud->setRemoveFromSuperViewOnHide(true);
    // Hides animated after 1.0 s, and because removeFromSuperViewOnHide is set, the overlay leaves
    // its view then.
    hud->hide(true, 1.0);
}

void showError(const std::string& text, std::shared_ptr<platform::View> view) {
    show(text, "error.png", std::move(view));
}

void showSuccess(const std::string& text, std::shared_ptr<platform::View> view) {
    show(text, "success.png", std::move(view));
}

void showInfo(const std::string& text, std::shared_ptr<platform::View> view) {
    show(text, "info.png", std::move(view));
}

std::shared_ptr<platform::ProgressHUD> showMessage(const std::string& message, std::shared_ptr<platform::View> view) {
    view = orLastWindow(std::move(view));
    // Callers must allow for null here, since there is then no overlay to hide later.
    if (!view) return nullptr;
    auto hud = platform::ProgressHUD::showHUDAddedTo(view, true);
    hud->setDetailsLabelText(message);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setDimBackground(true);
    return hud;
}

void hideHUDForView(const std::shared_ptr<platform::View>& view) {
    if (view) platform::ProgressHUD::hideHUDForView(view, true);
}

void hideHUD() { hideHUDForView(nullptr); }

}  // namespace MJ
