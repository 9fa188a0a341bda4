#pragma once
// The provisioning screen of adding a device: while the phone is on the device's access point it
// hands the home network to the device through the SDK's soft-AP configuration, then binds the
// device to the account, asking the cloud every second, within 120 seconds shown on a ring.
//
// A run ends once: on success, on "already bound" (20002), at the time limit, or when the screen
// is left in any way; later replies, ticks and reports change nothing, and leaving stops every
// timer and the soft-AP exchange. The delayed return to the device list pops only while this screen
// is still on the stack. Its view comes from the interface file "LHConfigDeviceVC".
#include <memory>
#include <optional>
#include <string>

#include "platform/Error.h"
#include "platform/Timer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "sdk/Config/VLAPConfig.h"
#include "sdk/View/VLCircleProgress.h"

class LHConfigDeviceVC : public platform::ViewController, public VLAPConfigDelegate {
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
    void tick();
    // One bind attempt.
    void addDevice();
    // The seconds counted so far, and whether the run has ended.
    double seconds() const { return count_; }
    bool isFinished() const { return finished_; }

    void APConfigReceiceDeviceID(const std::string& deviceID, const std::string& companyID,
                                 const std::string& type) override;
    void APConfigReceiveOK() override;

private:
    std::shared_ptr<LHConfigDeviceVC> self();
    // Ends the run: every timer, the soft-AP exchange.
    void finish();
    // After `seconds`, back to the device list, if this screen is still on the stack then.
    void backAfter(double seconds);
    void setStatus(const std::string& key);

    double count_ = 0;
    bool finished_ = false;
    // The last bind failure other than "already bound": retried, and told if the run times out.
    std::optional<platform::Error> lastBindError_;
};
