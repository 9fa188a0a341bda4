#pragma once
// The control screens under the harness: an opened air cleaner (the current-device record as the
// device list leaves it), the main control screen pushed above a stand-in for the list, the cloud
// answering controls and the weather, and pushes delivered through the real push channel by the
// scripted peer. Helpers read the controls the screens sent, in order.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHMaincontrollerVC.h"
#include "app/Classes/Main/LHStatusTopic.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "app/Classes/Other/TaBar/LHTabBarController.h"
#include "tests/app/PushScreenTest.h"

namespace apptest {

class ControlScreenTest : public PushScreenTest {
protected:
    static constexpr const char* kDevice = "105B0000000000A1";
    static constexpr const char* kOtherDevice = "105B0000000000B2";

    void SetUp() override;

    // Sixteen status fields: on, fan 2, no timer, smart off, functions off, PM2.5 35 ("23"),
    // 26 degrees ("1A"), 50 % ("32"); `changes` replace fields by index.
    static std::vector<std::string> fields(const std::map<size_t, std::string>& changes = {});
    // The status topic of the open device (or another) carrying these fields.
    static std::string statusTopic(const std::vector<std::string>& list, const std::string& device = kDevice);
    static std::string onlineTopic(bool online, const std::string& device = kDevice);

    // The record as opening a device from the list leaves it.
    void openRecord(const std::string& type, const std::vector<std::string>& list, bool online = true);
    // The main control screen for the open record, pushed above a stand-in for the list.
    std::shared_ptr<LHMaincontrollerVC> showMain();
    // The main control screen's entry button `tag` (1-5) tapped: the control area in front.
    std::shared_ptr<LHTabBarController> openTab(int tag);
    // Selects a tab by tapping its button on the area's own bar.
    void tapTab(const std::shared_ptr<LHTabBarController>& area, int index);
    // Taps the back button of a control tab's header band.
    bool tapBack(const std::shared_ptr<platform::ViewController>& tab);
    // Delivers a push and waits until the main queue has handled it (a later probe came through).
    void deliver(const std::string& topic);

public:
    struct Control {
        std::string sensor, value;
        bool operator==(const Control&) const = default;
    };

protected:
    // A screen's status query ("00" = "-1"), sent as it comes into view.
    static const Control kStatusQuery;

    // The controls the cloud received, in order.
    std::vector<Control> sent() const;
    // Those received after the first `mark`, without the status queries: screens send those as they
    // appear, and the cloud may see one after a later tap's control (it answers whenever it is
    // scheduled).
    std::vector<Control> sentSince(size_t mark) const;
    // Waits until `count` controls arrived and their replies were handled.
    bool waitForSent(size_t count);
    // Waits until `control` arrived after the first `mark` and its reply was handled, whatever else
    // arrived before it.
    bool waitForControl(const Control& control, size_t mark);
    // Lets any request a tap might have started arrive (to show that none did).
    void settle();

    std::shared_ptr<LHNavigationController> navigation;
    std::shared_ptr<LHMaincontrollerVC> main;
};

// Prints a control in failure messages.
void PrintTo(const ControlScreenTest::Control& c, std::ostream* os);

}  // namespace apptest
