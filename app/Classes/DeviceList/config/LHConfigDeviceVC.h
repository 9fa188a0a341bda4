#pragma once
// The provisioning screen of adding a device: while the phone is on the device's access point it
// hands the home network to the device through the SDK's soft-AP configuration, then binds the
// device to the account (an LHBindingRun: asking the cloud every second, within 120 seconds shown on
// a ring, ending once).
//
// Leaving the screen in any way ends the run, and the end stops every timer and the soft-AP
// exchange. The delayed return to the device list pops only while this screen is still on the
// stack. Its view comes from the interface file "LHConfigDeviceVC".
#include <memory>
#include <optional>
#include <string>

#include "app/Classes/DeviceList/config/LHBindingRun.h"
#include "platform/Timer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "sdk/Config/VLAPConfig.h"
#include "sdk/View/VLCircleProgress.h"

class LHConfigDeviceVC : public platform::ViewController, public VLAPConfigDelegate, public LHBindingRunDelegate {
public:
    static constexpr double kTimeLimit = 120;
    static constexpr const char* kCompanyID = "105B";
    // A device of this type is not this program's to set up.
    static constexpr const char* kForeignType = "2";

    LHConfigDeviceVC();
    ~LHConfigDeviceVC() override;

    std::shared_ptr<platform::Timer> timer, timeradd, timerView;
    std::shared_ptr<VLAPConfig> apconfig;
    std::optional<std::string> devicesID, companyID, divicesType;
    // Outlets of the interface file.
    std::weak_ptr<platform::Label> headingLabel, configshareLabel;
    std::weak_ptr<VLCircleProgress> progressView;
    std::string ssid, password;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::LightContent; }

    // The back step (the bar's item and the interface file's cancel control).
    void cancel();
    void back();
    // One second of the ring.
    void tick() { run_.tick(); }
    // One bind attempt.
    void addDevice() { run_.bind(); }
    // The seconds counted so far, and whether the run has ended.
    double seconds() const { return run_.elapsed(); }
    bool isFinished() const { return run_.isFinished(); }

    void APConfigReceiceDeviceID(const std::string& deviceID, const std::string& companyID,
                                 const std::string& type) override;
    void APConfigReceiveOK() override;

    LHBindingRun::Device bindingRunDevice() override { return {devicesID, divicesType}; }
    void bindingRunTicked(double seconds) override;
    void bindingRunEnded(LHBindingRun::Ending ending) override;

private:
    std::shared_ptr<LHConfigDeviceVC> self();
    // After `seconds`, back to the device list, if this screen is still on the stack then.
    void backAfter(double seconds);
    void setStatus(const std::string& key);

    // Binds every second, its ring ticking every second; its timers are `timeradd` and `timerView`.
    LHBindingRun run_{{1.0, 1.0, kTimeLimit}, timeradd, timerView};
};
