/*
 * Builds and drives the control screens for the tests, and reads back what they sent. SetUp makes
 * the cloud answer every control with "0" and the weather query with fixed fields, then clears the
 * online record. openRecord fills the shared device status, and showMain builds and pushes the
 * main control screen from that same status, so it must run after openRecord. openTab needs the
 * `navigation` and `main` that showMain stores. deliver pushes a topic and pumps until the main
 * queue has handled it, and sent, sentSince, waitForSent and waitForControl turn the recorded
 * "/sensor/control" requests into sensor/value pairs in arrival order.
 */
#include "tests/app/ControlScreenTest.h"

#include "app/Classes/Main/LHOnlineRecord.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"

namespace apptest {

// gtest calls this for Control values in assertion output, so kStatusQuery prints as "00=-1".
void PrintTo(const ControlScreenTest::Control& c, std::ostream* os) { *os << c.sensor << "=" << c.value; }

void ControlScreenTest::SetUp() {
    PushScreenTest::SetUp();
    reply("/sensor/control", "0");
    reply("/weather/air", "0",
          {{"weather", "晴"}, {"city_name", "深圳"}, {"city_code", "Shenzhen"}, {"temperature_current", "26"}});
    // Cleared so online states recorded by an earlier test, the probe's among them, do not answer
    // deliver's wait.
    LHOnlineRecord::clear();
}

std::vector<std::string> ControlScreenTest::fields(const std::map<size_t, std::string>& changes) {
    std::vector<std::string> list = {"1", "2",  "0", "0000", "0",  "0", "0", "0",
                                     "0", "23", "0", "1A",   "32", "0", "0", "0"};
    for (const auto& [index, value] : changes) {
        // An index past the sixteen defaults grows the list and pads it with "0": {{18, "5"}}
        // gives nineteen fields, with 16 and 17 set to "0".
        if (index >= list.size()) list.resize(index + 1, "0");
        list[index] = value;
    }
    return list;
}

std::string ControlScreenTest::statusTopic(const std::vector<std::string>& list, const std::string& device) {
    std::string data;
    // Joins with commas and no leading comma: {"1", "2"} gives "1,2".
    for (const auto& field : list) data += (data.empty() ? "" : ",") + field;
    return "/" + device + "/S00/1/" + data;
}

std::string ControlScreenTest::onlineTopic(bool online, const std::string& device) {
    return "/" + device + "/S-1/1/" + (online ? "1" : "0");
}

void ControlScreenTest::openRecord(const std::string& type, const std::vector<std::string>& list, bool online) {
    auto status = LHDeviceStatus::sharedDeviceStatus();
    status->typeID = type;
    status->deviceID = kDevice;
    status->isOnlind = online;
    status->s00Array = list;
    // The size guards keep short lists in range, so an empty list leaves isOn, isSmartMode and
    // isSleepMode all false.
    status->isOn = !list.empty() && LHStatusTopic::isTrue(list.front());
    status->isSmartMode = list.size() > 4 && LHStatusTopic::isTrue(list[4]);
    status->isSleepMode = list.size() > 1 && !LHStatusTopic::isTrue(list[1]);
}

std::shared_ptr<LHMaincontrollerVC> ControlScreenTest::showMain() {
    // The main screen is pushed above this plain root, so it has a screen beneath it to go back
    // to.
    navigation = showInNavigation(std::make_shared<platform::ViewController>());
    main = std::make_shared<LHMaincontrollerVC>();
    auto status = LHDeviceStatus::sharedDeviceStatus();
    // Copied from the shared status, so openRecord must already have filled it.
    main->deviceID = status->deviceID;
    main->type = status->typeID;
    main->deviceArray = status->s00Array;
    navigation->pushViewController(main, false);
    window()->layoutIfNeeded();
    // Runs the work queued while the screen appeared before the test looks at it.
    platform::RunLoop::drain();
    return main;
}

std::shared_ptr<LHTabBarController> ControlScreenTest::openTab(int tag) {
    window()->layoutIfNeeded();
    std::shared_ptr<platform::View> entry = main->view()->viewWithTag(tag);
    // EXPECT rather than ASSERT, so a missing or untappable button still returns, and the cast
    // below then gives null unless a tab bar controller is already on top.
    EXPECT_TRUE(entry && tap(entry)) << "entry button " << tag;
    window()->layoutIfNeeded();
    return std::dynamic_pointer_cast<LHTabBarController>(navigation->topViewController());
}

void ControlScreenTest::tapTab(const std::shared_ptr<LHTabBarController>& area, int index) {
    window()->layoutIfNeeded();
    auto buttons = area->customTabBar->subviews();
    // ASSERT returns from this void helper at once, so an index past the buttons is never read.
    ASSERT_LT(static_cast<size_t>(index), buttons.size());
    ASSERT_TRUE(tap(buttons[static_cast<size_t>(index)]));
    window()->layoutIfNeeded();
}

bool ControlScreenTest::tapBack(const std::shared_ptr<platform::ViewController>& tab) {
    auto back = platform::Image::imageNamed("返回");
    std::shared_ptr<platform::Button> found;
    std::function<void(const std::shared_ptr<platform::View>&)> visit = [&](const std::shared_ptr<platform::View>& v) {
        auto button = std::dynamic_pointer_cast<platform::Button>(v);
        // Pre-order walk: the first matching button wins, and later matches are ignored although
        // the walk continues. Without a match, or when the tap fails, the result is false.
        if (!found && button && button->currentImage() == back) found = button;
        for (const auto& sub : v->subviews()) visit(sub);
    };
    visit(tab->view());
    return found && tap(found);
}

void ControlScreenTest::deliver(const std::string& topic) {
    push(topic);
    // A probe of no device follows; once the handler has seen it, the topic before it was handled.
    static int probes = 0;
    // Probes alternate "1", "0", "1", and so on, so each one changes the recorded state and the
    // previous probe cannot satisfy the wait. On the third call probes is 3, the topic ends in
    // "1", and the wait is for latest to be true.
    std::string probe = "/105B00000000PROBE/S-1/1/" + std::to_string(++probes % 2);
    push(probe);
    pumpUntil([&] { return LHOnlineRecord::latest("105B00000000PROBE") == (probes % 2 == 1); });
}

std::vector<ControlScreenTest::Control> ControlScreenTest::sent() const {
    std::vector<Control> out;
    for (const auto& request : requests("/sensor/control")) {
        // Parsed with exceptions off: a missing or malformed control_data gives a non-object, and
        // its value reads "?".
        auto data = nlohmann::json::parse(request.form.count("control_data") ? request.form.at("control_data") : "",
                                          nullptr, false);
        std::string value = data.is_object() ? data.value("value", "?") : "?";
        out.push_back({request.form.count("sensor_id") ? request.form.at("sensor_id") : "?", value});
    }
    return out;
}

const ControlScreenTest::Control ControlScreenTest::kStatusQuery{"00", "-1"};

std::vector<ControlScreenTest::Control> ControlScreenTest::sentSince(size_t mark) const {
    auto all = sent();
    std::vector<Control> out;
    // A mark at or past the end yields an empty list.
    for (size_t i = mark; i < all.size(); ++i) {
        if (all[i] != kStatusQuery) out.push_back(all[i]);
    }
    return out;
}

bool ControlScreenTest::waitForSent(size_t count) { return waitForRequests("/sensor/control", count); }

bool ControlScreenTest::waitForControl(const Control& control, size_t mark) {
    auto arrived = [&] {
        auto all = sent();
        // The size check keeps begin() + mark in range, and the search starts after the first
        // `mark` controls.
        return all.size() > mark && std::find(all.begin() + static_cast<long>(mark), all.end(), control) != all.end();
    };
    bool held = pumpUntil(arrived);
    // The reply travels back through the main queue a moment after the request was recorded.
    platform::RunLoop::runFor(0.2);
    // The wait's result is returned even though the reply time is run in either case.
    return held;
}

void ControlScreenTest::settle() {
    platform::RunLoop::runFor(0.3);
    platform::RunLoop::drain();
}

}  // namespace apptest
