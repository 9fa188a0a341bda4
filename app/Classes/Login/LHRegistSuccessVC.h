#pragma once
// Shown after a registration: a success picture and text, then back to the sign-in screen 2.0 s
// after it appeared.
#include <memory>
#include <string>

#include "app/Classes/Login/mydeledate.h"
#include "platform/Timer.h"
#include "platform/ui/ViewController.h"

class LHRegistSuccessVC : public platform::ViewController {
public:
    std::shared_ptr<platform::Timer> timer;
    std::string userName;
    std::string passWord;
    std::weak_ptr<mydeledate> delegate;

    ~LHRegistSuccessVC() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void time();
};
