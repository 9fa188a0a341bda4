#include "app/Linux/AutoSignIn.h"

#include "app/Classes/Login/LHLoginViewController.h"
#include "app/Linux/ScreenRecorder.h"
#include "platform/Application.h"
#include "platform/ui/Window.h"

std::shared_ptr<AutoSignIn> AutoSignIn::start(std::string account, std::string password) {
    auto signIn = std::make_shared<AutoSignIn>();
    signIn->account_ = std::move(account);
    signIn->password_ = std::move(password);
    std::weak_ptr<AutoSignIn> weak = signIn;
    signIn->timer_ = platform::Timer::scheduled(0.25, true, [weak](const std::shared_ptr<platform::Timer>& t) {
        auto self = weak.lock();
        if (!self || self->tryNow()) t->invalidate();
    });
    return signIn;
}

AutoSignIn::~AutoSignIn() {
    if (timer_) timer_->invalidate();
}

bool AutoSignIn::tryNow() {
    if (done_) return true;
    auto login = std::dynamic_pointer_cast<LHLoginViewController>(ScreenRecorder::frontScreen());
    if (!login) return false;
    if (auto window = platform::Application::shared()->keyWindow()) window->layoutIfNeeded();
    auto user = login->userNameField.lock();
    auto pass = login->passwordField.lock();
    if (!user || !pass) return false;
    user->setText(account_);
    pass->setText(password_);
    login->login();
    done_ = true;
    return true;
}
