/*
 * Drives the sign-in screen once. start observes every screen appearance and schedules tryNow on
 * the main queue, and tryNow fills the screen's two fields and runs its login. After the first
 * success the observer token is dropped, so no further appearances are watched.
 */
#include "app/Linux/AutoSignIn.h"

#include "app/Classes/Login/LHLoginViewController.h"
#include "app/Linux/ScreenRecorder.h"
#include "platform/Application.h"
#include "platform/Queue.h"
#include "platform/ui/Window.h"

std::shared_ptr<AutoSignIn> AutoSignIn::start(std::string account, std::string password) {
    auto signIn = std::make_shared<AutoSignIn>();
    signIn->account_ = std::move(account);
    signIn->password_ = std::move(password);
    std::weak_ptr<AutoSignIn> weak = signIn;
    // Tried after the turn in which a screen appeared (the transition is then whole), and once at
    // the start for a sign-in screen already in front.
    auto tryLater = [weak] {
        platform::Queue::main()->async([weak] {
            auto self = weak.lock();
            // Releasing the token ends the observation.
            if (self && self->tryNow()) self->appeared_.reset();
        });
    };
    signIn->appeared_ = platform::NotificationCenter::defaultCenter()->addObserver(
        platform::ViewControllerNotification::DidAppear, [tryLater](const platform::Notification&) { tryLater(); });
    tryLater();
    return signIn;
}

bool AutoSignIn::tryNow() {
    // Once the sign-in is done, later tries report success without signing in again.
    if (done_) return true;
    auto login = std::dynamic_pointer_cast<LHLoginViewController>(ScreenRecorder::frontScreen());
    if (!login) return false;
    // The window is laid out first, so the screen's views are in place when its fields are read.
    if (auto window = platform::Application::shared()->keyWindow()) window->layoutIfNeeded();
    auto user = login->userNameField.lock();
    auto pass = login->passwordField.lock();
    // If a field is not there yet, the next appearance tries again.
    if (!user || !pass) return false;
    user->setText(account_);
    pass->setText(password_);
    login->login();
    done_ = true;
    return true;
}
