#pragma once
// The one way the screens show a short message: an overlay with an icon that hides itself after
// 1.0 s, or a waiting overlay that stays until its owner hides it. No view means the last window.
#include <memory>
#include <string>

#include "platform/ui/ProgressHUD.h"
#include "platform/ui/View.h"

namespace MJ {

void show(const std::string& text, const std::string& icon, std::shared_ptr<platform::View> view);
void showError(const std::string& text, std::shared_ptr<platform::View> view = nullptr);
void showSuccess(const std::string& text, std::shared_ptr<platform::View> view = nullptr);
// For what is neither good news nor a failure, such as a list with nothing in it yet.
void showInfo(const std::string& text, std::shared_ptr<platform::View> view = nullptr);
std::shared_ptr<platform::ProgressHUD> showMessage(const std::string& message,
                                                   std::shared_ptr<platform::View> view = nullptr);
// Hides the overlay found directly in `view`; no view finds none.
void hideHUDForView(const std::shared_ptr<platform::View>& view);
void hideHUD();

}  // namespace MJ
