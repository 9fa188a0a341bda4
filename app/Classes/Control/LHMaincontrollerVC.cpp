/*
 * Lays out this screen from a builder registered under "LHMaincontrollerVC" on the first
 * construction, and shows the shared device record. The builder fills the three label outlets;
 * viewDidLoad then colours the note and draws once. Each appearance installs a status handler that
 * stores the pushed fields in deviceArray and redraws. showStatus takes online and power from the
 * LHDeviceStatus record and the field line from deviceArray.
 */
#include "app/Classes/Control/LHMaincontrollerVC.h"

#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHStatusTopic.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file "LHMaincontrollerVC": the note and two lines of status under the bar.
std::shared_ptr<platform::View> buildInterface(platform::ViewController& owner) {
    // dynamic_cast to a reference throws std::bad_cast if the owner is another screen type; the
    // builder needs the concrete type to set its outlets.
    auto& screen = dynamic_cast<LHMaincontrollerVC&>(owner);
    auto bounds = platform::Screen::mainScreen().bounds();
    auto view = std::make_shared<platform::View>(bounds);
    // Each label is inset 20 on both sides, wraps over any number of lines and is centred.
    auto label = [&](double y, double height, double size) {
        auto l = std::make_shared<platform::Label>(platform::Rect{20, y, bounds.width() - 40, height});
        l->setNumberOfLines(0);
        l->setTextAlignment(platform::TextAlignment::Center);
        l->setFont(platform::Font::systemFontOfSize(size));
        view->addSubview(l);
        return l;
    };
    // The labels stack at 90, 170 and 250, so 20 points separate one from the next.
    screen.noteLabel = label(90, 60, 15);
    screen.statusLabel = label(170, 60, 20);
    screen.fieldsLabel = label(250, 120, 14);
    return view;
}

}  // namespace

LHMaincontrollerVC::LHMaincontrollerVC() : platform::ViewController(std::string("LHMaincontrollerVC")) {
    static const bool registered = [] {
        platform::InterfaceFile::registerFile("LHMaincontrollerVC", buildInterface);
        return true;
    }();
    (void)registered;
}

void LHMaincontrollerVC::viewDidLoad() {
    view()->setBackgroundColor(LH::colorWithR(237, 238, 239));
    setTitle(deviceID);
    if (auto note = noteLabel.lock()) {
        note->setTextColor(LH::colorWithR(120, 120, 120));
        note->setText(kStandInNote);
    }
    showStatus();
}

// shared_from_this needs the screen to be owned by a shared_ptr; the handler holds it weakly, so a
// closed screen's handler does nothing.
void LHMaincontrollerVC::viewWillAppear(bool) {
    std::weak_ptr<LHMaincontrollerVC> weak = std::static_pointer_cast<LHMaincontrollerVC>(shared_from_this());
    LHStatusTopic::install(LHStatusTopic::statusHandler([weak](const std::vector<std::string>& fields) {
        if (auto screen = weak.lock()) screen->statusChanged(fields);
    }));
    showStatus();
}

void LHMaincontrollerVC::statusChanged(const std::vector<std::string>& fields) {
    deviceArray = fields;
    showStatus();
}

void LHMaincontrollerVC::showStatus() {
    auto status = LHDeviceStatus::sharedDeviceStatus();
    if (auto label = statusLabel.lock()) {
        // For example, online and switched on shows the localized "on" text, " · ", then "power
        // on".
        label->setText(platform::LocalizedString(status->isOnlind ? "socket_online_status_on" : "socket_online_status_off") +
                       " · " + (status->isOn ? "power on" : "power off"));
    }
    if (auto label = fieldsLabel.lock()) {
        std::string text;
        // A comma goes before every field but the first: {"1","0","A"} gives "1,0,A". An empty
        // list gives an empty line.
        for (const auto& field : deviceArray) text += (text.empty() ? "" : ",") + field;
        label->setText(text);
    }
}
