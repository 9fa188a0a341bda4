#pragma once
// The user agreement: the bundle's "agreement" page in a web view, with a close button on a band
// across the top that the page scrolls under.
#include "platform/ui/ViewController.h"

class LHAgreementVC : public platform::ViewController {
public:
    void viewDidLoad() override;
    void buttonAction();
    platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::LightContent; }
};
