#pragma once
// Signs in from the sign-in screen on a person's behalf, for runs without a keyboard: the account
// and password are typed into the screen's fields and its sign-in runs, as a tap would.
#include <memory>
#include <string>

#include "platform/NotificationCenter.h"

class AutoSignIn {
public:
    // Waits for the sign-in screen to be in front (looking each time a screen has appeared), then
    // signs in once.
    static std::shared_ptr<AutoSignIn> start(std::string account, std::string password);
    // Whether the sign-in has been started.
    bool tryNow();

private:
    std::string account_, password_;
    bool done_ = false;
    std::unique_ptr<platform::ObserverToken> appeared_;
};
