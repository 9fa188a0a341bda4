/*
 * Registers builders for the "Login" storyboard's scenes, so each instantiation by identifier
 * makes a fresh screen.
 */
#include "app/Classes/Login/LHLoginStoryboard.h"

#include <memory>

#include "app/Classes/Login/LHLoginViewController.h"
#include "app/Classes/Login/LHRegisterVC.h"
#include "platform/ui/Storyboard.h"

namespace LHLoginStoryboard {

void registerScenes() {
    // The static's initializer runs only on the first call.
    static const bool once = [] {
        platform::Storyboard::registerScene("Login", "loginVC",
                                            [] { return std::make_shared<LHLoginViewController>(); });
        platform::Storyboard::registerScene("Login", "registerVC", [] { return std::make_shared<LHRegisterVC>(); });
        return true;
    }();
    (void)once;
}

}  // namespace LHLoginStoryboard
