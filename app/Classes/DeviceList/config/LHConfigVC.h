#pragma once
// The LAN provisioning screen: from the phone joined to the device's access point it opens a TCP
// link to the device (VLServerSettings' soft-AP address, 192.168.1.1 port 2000 unless set), sends
// "/<device ID>/S99/1/<network>,<password>!" once connected, reads until "OK" is among what the
// link received (the device's identity line comes first), then binds the device (type "1"): an
// LHBindingRun asking every 1.5 s until the cloud accepts it ("socket_add_success") or says it is
// bound already (20002, "deviceExist"). The ring counts the 120 s the screen waits; when it is full
// the run ends with "socket_add_failed". Each ending goes back one screen 2 s later, while this
// screen is still on the stack; going back ends the run and asks a device list below to reload.
// Its view comes from the interface file "LHConfigVC".
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/Classes/DeviceList/config/LHBindingRun.h"
#include "platform/Error.h"
#include "platform/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RingProgressView.h"
#include "platform/ui/ViewController.h"
#include "sdk/Tool/VLAsyncSocket.h"

class LHConfigVC : public platform::ViewController, public VLAsyncSocketDelegate, public LHBindingRunDelegate {
public:
    static constexpr double kInterval = 1.5;
    static constexpr double kTimeLimit = 120;
    static constexpr double kBackDelay = 2.0;
    static constexpr const char* kBindType = "1";
    static constexpr std::string_view kAcknowledgement = "OK";

    LHConfigVC();
    ~LHConfigVC() override;

    // Outlets of the interface file.
    std::weak_ptr<platform::RingProgressView> progressView;
    std::weak_ptr<platform::Label> percentLB, tipsLB;
    std::weak_ptr<platform::Button> cancelBtn;
    std::shared_ptr<VLAsyncSocket> tcpSocket;
    // The step under way: connecting, then binding (the run's).
    std::shared_ptr<platform::Timer> timer;
    std::optional<std::string> deviceID;
    std::string ssid, password;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::LightContent; }

    void back();
    void cancel() { back(); }
    void sendData();
    // The connect step, every 1.5 s until the device answered "OK".
    void timerFun();
    // The bind step, every 1.5 s after it.
    void addDevice() { run_.bind(); }
    bool isFinished() const { return run_.isFinished(); }
    // What is kept of the device's answer on the current link: never more than could begin "OK".
    const std::string& answerSoFar() const { return received_; }
    // The message sent to the device.
    static std::string credentialsMessage(const std::string& deviceID, const std::string& ssid,
                                          const std::string& password);

    void socketDidConnectToHost(const std::shared_ptr<VLAsyncSocket>&, const std::string& host, uint16_t port) override;
    void socketDidReadData(const std::shared_ptr<VLAsyncSocket>&, const std::vector<uint8_t>& data, long tag) override;
    void socketDidWriteDataWithTag(const std::shared_ptr<VLAsyncSocket>&, long tag) override;
    void socketDidDisconnect(const std::shared_ptr<VLAsyncSocket>&, const std::optional<platform::Error>&) override;

    LHBindingRun::Device bindingRunDevice() override { return {deviceID, std::string(kBindType)}; }
    void bindingRunTicked(double seconds) override;
    // Every ending leaves no link; all but leaving show their text ("socket_add_success" and
    // "deviceExist" with the success icon, "socket_add_failed" with the error icon and the cloud's
    // last refusal), and go back 2 s later.
    void bindingRunEnded(LHBindingRun::Ending ending) override;

private:
    std::shared_ptr<LHConfigVC> self();
    void progressChanged(double progress);

    std::shared_ptr<platform::Timer> progressTimer_;
    std::string received_;  // what the current connection received
    bool acknowledged_ = false;
    LHBindingRun run_{{kInterval, kInterval, kTimeLimit}, timer, progressTimer_};
};
