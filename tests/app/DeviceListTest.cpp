// The device list: what the cloud's list shows, online marks from the push channel, opening,
// removing and renaming devices, the home network rule, sign-out and the version alert.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/Classes/DeviceList/LHDeviceListVC.h"
#include "app/Classes/DeviceList/LHdeviceCell.h"
#include "app/Classes/DeviceList/config/LHInputWiFiVC.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHMaincontrollerVC.h"
#include "app/Classes/Main/LHStatusTopic.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "platform/Locale.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/DisplayMark.h"
#include "platform/ui/RefreshHeader.h"
#include "sdk/Tool/VLDatabase.h"
#include "tests/app/PushScreenTest.h"

namespace {

using platform::IndexPath;

// Device IDs shared by the tests below. As the title-rule test shows, an ID with no usable title
// is listed by a short name built from it, so kA1 appears as 105B0000A1 and kC3 as 105B0000C3.
constexpr const char* kA1 = "105B0000000000A1";
constexpr const char* kB2 = "105B0000000000B2";
constexpr const char* kC3 = "105B0000000000C3";

// Fixture on top of PushScreenTest. openList puts the list on a fresh navigation stack and stores
// that stack in navigation. The other helpers read the list's table on demand rather than keeping
// cells, because a reload replaces the rows.
class DeviceListTest : public apptest::PushScreenTest {
protected:
    // The list as sign-in shows it: at index 1 of the program's navigation stack.
    std::shared_ptr<LHDeviceListVC> openList(const std::vector<nlohmann::json>& devices, size_t rows) {
        // The answer must be set before the push, because pushing the list is what sends the first
        // /device/list request.
        answerList(devices);
        // A plain root controller holds index 0, so a navigation stack of size 2 means the list is
        // in front and size 3 means a screen was opened from it.
        navigation = showInNavigation(std::make_shared<platform::ViewController>());
        auto list = std::make_shared<LHDeviceListVC>();
        navigation->pushViewController(list, false);
        // The request arriving only proves it was sent. Pumping until deviceArr has the expected
        // number of rows waits for the reply to be applied.
        EXPECT_TRUE(waitForRequests("/device/list"));
        EXPECT_TRUE(pumpUntil([&] { return list->deviceArr.size() == rows; }));
        // Laying out creates the visible cells, which visibleRowTexts and cellForRowAtIndexPath
        // read.
        window()->layoutIfNeeded();
        return list;
    }
    std::shared_ptr<platform::TableView> table(const std::shared_ptr<LHDeviceListVC>& list) {
        // tableView is held weakly, so this is null once the table has gone.
        return list->tableView.lock();
    }
    std::vector<std::vector<std::string>> rows(const std::shared_ptr<LHDeviceListVC>& list) {
        // Each row as its texts: column 0 is the title and column 1 the online mark, as the tests
        // index them.
        return visibleRowTexts(table(list));
    }
    std::shared_ptr<LHdeviceCell> cell(const std::shared_ptr<LHDeviceListVC>& list, long row) {
        // Layout comes first so the cell exists. The cast gives null if the row is not an
        // LHdeviceCell.
        window()->layoutIfNeeded();
        return std::dynamic_pointer_cast<LHdeviceCell>(table(list)->cellForRowAtIndexPath({0, row}));
    }
    // Opens the row's actions and taps one.
    bool rowAction(const std::shared_ptr<LHDeviceListVC>& list, long row, const std::string& title) {
        // Returns false when the swipe fails or no action has the given title; otherwise it
        // returns the result of tapping that action.
        if (!swipeRow(table(list), {0, row})) return false;
        // The cell is fetched after the swipe, which is what brings out its edit action buttons.
        auto c = table(list)->cellForRowAtIndexPath({0, row});
        for (auto& b : c->editActionButtons()) {
            if (b->currentTitle() == title) return tap(b);
        }
        return false;
    }
    // The text field of the alert shown.
    std::shared_ptr<platform::TextField> alertField() {
        std::shared_ptr<platform::TextField> input;
        // std::function is used so the lambda can call itself. It walks the whole view tree from
        // the window, and for each AlertPanel the last of its text fields wins. Null means no
        // alert with a field is on screen.
        std::function<void(const std::shared_ptr<platform::View>&)> find =
            [&](const std::shared_ptr<platform::View>& v) {
                if (std::dynamic_pointer_cast<platform::AlertPanel>(v)) {
                    for (auto& f : std::dynamic_pointer_cast<platform::AlertPanel>(v)->textFields()) input = f;
                }
                for (auto& s : v->subviews()) find(s);
            };
        find(window());
        return input;
    }
    // Set only by openList. Tests that build their own stack, like the first, leave it unused.
    std::shared_ptr<LHNavigationController> navigation;
};

// Each case opens a new list on a new stack. The mixed case shows the filter: an ID with another
// prefix, type "2" and type "02" are dropped, while a device with no type field is kept. The
// empty-list message appears only when the cloud sends no devices at all; a list that filtering
// empties shows no message.
TEST_F(DeviceListTest, OnlyThisCompanysAirCleanersAreListed) {
    struct Case {
        const char* name;
        std::vector<nlohmann::json> devices;
        std::vector<std::string> titles;
        std::optional<std::string> message;
        std::optional<std::string> icon;
    };
    auto noType = device(kC3, true, "No type");
    // device() supplies a type, so the field is erased to test a record that lacks one.
    noType.erase("type");
    std::vector<Case> cases = {
        {"mixed",
         {device(kA1, true, "Living room"), device("106C0000000000D4", true, "Foreign"),
          device(kB2, true, "Gateway", "2"), noType, device("105B0000000000E5", true, "Type 02", "02")},
         {"Living room", "No type"},
         std::nullopt,
         std::nullopt},
        // Nothing went wrong: the message informs, it carries no error cross.
        {"empty cloud list", {}, {}, "No devices yet: add one with the + button", "info.png"},
        {"all filtered out", {device(kB2, true, "Gateway", "2")}, {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerList(c.devices);
        auto nav = showInNavigation(std::make_shared<platform::ViewController>());
        auto list = std::make_shared<LHDeviceListVC>();
        // Without clearing, the previous case's list request would satisfy waitForRequests at
        // once.
        server->clearRequests();
        nav->pushViewController(list, false);
        ASSERT_TRUE(waitForRequests("/device/list"));
        std::vector<std::string> titles;
        for (auto& r : rows(list)) titles.push_back(r.at(0));
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(hudMessage(), c.message);
        EXPECT_EQ(hudIcon(), c.icon);
        // The header has stopped refreshing once the reply is handled, even when no rows result.
        EXPECT_FALSE(table(list)->refreshHeader()->isRefreshing());
        // Moves the clock past the message overlay, so the next case's hudMessage shows only that
        // case.
        advance(1.5);
    }
}

// Left alone, the list changes only where its banner turns: once laid out it asks for no further
// pass, and a turn marks the banner's part of the screen alone, which is all the window redraws.
TEST_F(DeviceListTest, AnIdleListChangesOnlyWhereItsBannerTurns) {
    auto list = openList({device(kA1, true, "Living room")}, 1);
    // Clearing and then laying out again proves the first layout left nothing pending.
    platform::DisplayMark::clear();
    window()->layoutIfNeeded();
    EXPECT_FALSE(platform::DisplayMark::isSet()) << "a laid-out list laid out again";
    auto banner = list->sdcycleScollerView;
    {
        // The turn runs inside a Task, so the damage it marks is collected for the next layout.
        platform::DisplayMark::Task task;
        banner->automaticScroll();
    }
    window()->layoutIfNeeded();
    ASSERT_TRUE(platform::DisplayMark::damage());
    // Converting to a null view gives window coordinates, so the damaged rect must be exactly the
    // banner's own area.
    EXPECT_EQ(*platform::DisplayMark::damage(), banner->convertRectToView(banner->bounds(), nullptr));
}

TEST_F(DeviceListTest, ADevicesNameFollowsTheTitleRule) {
    struct Case {
        std::optional<std::string> id, title;
        std::string shown;
    };
    // A missing title and an empty title both fall back to the ID. A title equal to the ID's last
    // 8 characters, 000000A1, also falls back, but the 7-character 00000A1 is kept as given. A
    // 5-character ID with no title gives 105B12345.
    std::vector<Case> cases = {
        {kA1, std::nullopt, "105B0000A1"},
        {kA1, "", "105B0000A1"},
        {kA1, "000000A1", "105B0000A1"},  // the last 8 characters of the ID
        {kA1, "Bedroom", "Bedroom"},
        {kA1, "00000A1", "00000A1"},
        {std::string("12345"), std::nullopt, "105B12345"},
    };
    for (const auto& c : cases) {
        VLDevice d;
        d.ID = c.id;
        d.title = c.title;
        // The title, or "(none)", labels a failing case.
        EXPECT_EQ(LHDeviceListVC::titleForDevice(d), c.shown) << c.title.value_or("(none)");
    }
}

TEST_F(DeviceListTest, ARowShowsItsOnlineStateInWordsColourAndIcon) {
    auto list = openList({device(kA1, true, "Kitchen"), device(kB2, false, "Study")}, 2);
    EXPECT_EQ(rows(list), (std::vector<std::vector<std::string>>{{"Kitchen", "Online"}, {"Study", "Offline"}}));
    auto online = cell(list, 0), offline = cell(list, 1);
    // The online mark uses this exact green, the offline mark uses system red, and each state has
    // its own icon.
    EXPECT_EQ(online->onlineLabel->textColor(), platform::Color(0.0, 0.7176470588235294, 0.1568627450980392));
    EXPECT_EQ(offline->onlineLabel->textColor(), platform::Color::redColor());
    EXPECT_EQ(online->iconImage->image(), platform::Image::imageNamed("设备2"));
    EXPECT_EQ(offline->iconImage->image(), platform::Image::imageNamed("设备4"));
    // Rows are 80 points high.
    EXPECT_EQ(online->frame().height(), 80);
    EXPECT_EQ(list->title(), "My devices");
}

TEST_F(DeviceListTest, OnlineEventsMarkTheRowsOfTheirDevice) {
    auto list = openList({device(kA1, true, "Kitchen"), device(kB2, true, "Study")}, 2);
    // The push channel must be linked before push(), or the events would be lost.
    ASSERT_TRUE(waitForLink());
    struct Case {
        const char* name;
        std::string topic;
        std::vector<std::string> marks;
        std::optional<std::string> message;
        std::string icon;  // coming online is good news, going offline is not
    };
    // The offline message names its device as the row does (one not listed by its ID's name).
    std::vector<Case> cases = {
        {"listed, offline",
         std::string("/") + kB2 + "/S-1/1/0",
         {"Online", "Offline"},
         "Study is offline",
         "error.png"},
        {"listed, online",
         std::string("/") + kB2 + "/S-1/1/1",
         {"Online", "Online"},
         "The device is online",
         "success.png"},
        {"unlisted", std::string("/") + kC3 + "/S-1/1/0", {"Online", "Online"}, "105B0000C3 is offline", "error.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the list leaves alone comes first; the case's event then proves it was handled.
        push(std::string("/") + kA1 + "/S00/1/0,0,0,0000,0");
        push(std::string("/") + kA1 + "/S-1/1");
        push(std::string("/") + kA1 + "/S-1/1/7");
        push(c.topic);
        ASSERT_TRUE(pumpUntil([&] { return hudMessage() == c.message; }));
        EXPECT_EQ(hudIcon(), c.icon);
        std::vector<std::string> marks;
        for (auto& r : rows(list)) marks.push_back(r.at(1));
        EXPECT_EQ(marks, c.marks);
        // titleName holds the device ID from the last handled topic, even for kC3, which has no
        // row.
        EXPECT_EQ(list->model->titleName, LHStatusTopic::parse(c.topic)->deviceID);
        // Clears the overlay so the next case cannot match a message left from this one.
        advance(1.1);
    }
    // The shared current-device record stays empty, because events on the list open no device.
    EXPECT_EQ(LHDeviceStatus::sharedDeviceStatus()->deviceID, std::nullopt) << "the list opened nothing";
}

TEST_F(DeviceListTest, AnOfflineDeviceDoesNotOpenAnOnlineOneFillsTheRecord) {
    auto status = LHDeviceStatus::sharedDeviceStatus();
    // The record is preset to another ID so the test can show that tapping an offline row leaves
    // it untouched.
    status->deviceID = "105B000000000099";
    // The fifth argument is the status record. In "x,1,2,0,0000,0" the six comma-separated fields
    // lose the first, so deviceArray is the five that follow it.
    auto list = openList({device(kA1, false, "Kitchen"), device(kB2, true, "Study", "3", "x,1,2,0,0000,0")}, 2);
    EXPECT_TRUE(tapRow(table(list), {0, 0}));
    EXPECT_EQ(hudMessage(), "The device is offline and cannot be opened");
    EXPECT_EQ(status->deviceID, "105B000000000099");
    // Only the root and the list are on the stack: nothing was pushed.
    EXPECT_EQ(navigationStack().size(), 2u);

    // The offline message is let go before the next tap.
    advance(1.1);
    EXPECT_TRUE(tapRow(table(list), {0, 1}));
    ASSERT_EQ(navigationStack().size(), 3u);
    auto control = std::dynamic_pointer_cast<LHMaincontrollerVC>(navigationStack().back());
    ASSERT_TRUE(control);
    EXPECT_EQ(control->deviceID, kB2);
    EXPECT_EQ(control->type, "3");
    // The same five fields are copied into the record's s00Array, as the later check shows.
    EXPECT_EQ(control->deviceArray, (std::vector<std::string>{"1", "2", "0", "0000", "0"}));
    EXPECT_EQ(status->deviceID, kB2);
    EXPECT_EQ(status->typeID, "3");
    EXPECT_TRUE(status->isOnlind);
    EXPECT_TRUE(status->isOn);
    EXPECT_EQ(status->s00Array, control->deviceArray);
    EXPECT_TRUE(showsText("Functions")) << "the main control screen with its entries";
}

TEST_F(DeviceListTest, RemovingADeviceAsksFirstAndClearsTheRecord) {
    auto status = LHDeviceStatus::sharedDeviceStatus();
    auto list = openList({device(kA1, true, "Kitchen"), device(kB2, true, "Study")}, 2);
    // Cancel sends nothing.
    ASSERT_TRUE(rowAction(list, 1, "Remove"));
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Remove this device?");
    EXPECT_EQ(shown->buttons, (std::vector<std::string>{"Cancel", "OK"}));
    tapAlertButton("Cancel");
    platform::RunLoop::runFor(0.2);
    EXPECT_TRUE(requests("/device/delete").empty());

    // A refusal keeps the row.
    reply("/device/delete", "20001");
    rowAction(list, 1, "Remove");
    tapAlertButton("OK");
    ASSERT_TRUE(waitForRequests("/device/delete"));
    EXPECT_EQ(hudMessage(), "The device could not be removed");
    EXPECT_EQ(list->deviceArr.size(), 2u);

    // Success removes the row and forgets the open device, whichever it was.
    advance(1.1);
    // The record names kA1 while row 1, which is kB2, is removed, so the clearing checked at the
    // end does not depend on the removed ID.
    status->deviceID = kA1;
    status->isOnlind = true;
    reply("/device/delete", "0");
    rowAction(list, 1, "Remove");
    tapAlertButton("OK");
    // This is the second delete request in this test; the refused one was the first.
    ASSERT_TRUE(waitForRequests("/device/delete", 2));
    ASSERT_TRUE(pumpUntil([&] { return list->deviceArr.size() == 1; }));
    EXPECT_EQ(requests("/device/delete").back().form.at("device_id"), kB2);
    EXPECT_EQ(rows(list), (std::vector<std::vector<std::string>>{{"Kitchen", "Online"}}));
    EXPECT_FALSE(status->deviceID);
    EXPECT_FALSE(status->isOnlind);
}

// The alert acts on the device whose row action was chosen, wherever a reload has moved it.
TEST_F(DeviceListTest, AReloadBetweenSwipeAndConfirmStillRemovesTheChosenDevice) {
    auto list = openList({device(kA1, true, "Kitchen"), device(kB2, true, "Study")}, 2);
    ASSERT_TRUE(rowAction(list, 1, "Remove"));
    ASSERT_TRUE(alert());
    // The reload moves kB2 from row 1 to row 0 and inserts kC3. The open alert must still remove
    // kB2 rather than whatever is now in row 1.
    answerList({device(kB2, true, "Study"), device(kC3, true, "Hall"), device(kA1, true, "Kitchen")});
    list->loadNewData();
    ASSERT_TRUE(waitForRequests("/device/list", 2));
    ASSERT_TRUE(pumpUntil([&] { return list->deviceArr.size() == 3; }));
    reply("/device/delete", "0");
    tapAlertButton("OK");
    ASSERT_TRUE(waitForRequests("/device/delete"));
    // The request names the device that was swiped, not the device now at the swiped index.
    EXPECT_EQ(requests("/device/delete").at(0).form.at("device_id"), kB2);
    ASSERT_TRUE(pumpUntil([&] { return list->deviceArr.size() == 2; }));
    std::vector<std::string> titles;
    for (auto& r : rows(list)) titles.push_back(r.at(0));
    EXPECT_EQ(titles, (std::vector<std::string>{"Hall", "Kitchen"}));
}

TEST_F(DeviceListTest, RenamingChecksTheLengthAsThePhoneCountsIt) {
    auto list = openList({device(kA1, true, "Kitchen")}, 1);
    struct Case {
        std::string name;
        std::optional<std::string> message;  // none: sent
    };
    // Twenty characters, each one UTF-16 unit but three UTF-8 bytes, so a byte count would reject
    // this name while the phone's count of 20 accepts it.
    const std::string twenty = "一二三四五六七八九十一二三四五六七八九十";
    std::vector<Case> cases = {
        {"", "The device could not be renamed"},
        {twenty, std::nullopt},
        {std::string(19, 'a') + "😀", "A name has 1 to 20 characters"},  // 21 units
        {twenty + "一", "A name has 1 to 20 characters"},
        {"Bedroom", std::nullopt},
    };
    // Every rename in the loop gets a success reply.
    reply("/device/modify", "0");
    // Counts the names that were actually sent, so rejected cases can check that no new request
    // appeared.
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears any overlay from the previous case before the next swipe.
        advance(1.1);
        ASSERT_TRUE(rowAction(list, 0, "Rename"));
        auto shown = alert();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->buttons, (std::vector<std::string>{"Cancel", "OK"}));
        auto input = alertField();
        ASSERT_TRUE(input);
        EXPECT_EQ(input->placeholder(), "Enter a new name");
        // The empty case types nothing, leaving the field empty.
        if (!c.name.empty()) type(input, c.name);
        // Taken before OK, so the wait below expects exactly one more list request.
        size_t lists = requests("/device/list").size();
        tapAlertButton("OK");
        if (c.message) {
            platform::RunLoop::runFor(0.2);
            EXPECT_EQ(hudMessage(), c.message);
            EXPECT_EQ(requests("/device/modify").size(), sent);
        } else {
            ASSERT_TRUE(waitForRequests("/device/modify", ++sent));
            EXPECT_EQ(requests("/device/modify").back().form.at("title"), c.name);
            EXPECT_EQ(requests("/device/modify").back().form.at("device_id"), kA1);
            // A rename reloads the whole list.
            EXPECT_TRUE(waitForRequests("/device/list", lists + 1));
        }
    }
    advance(1.1);
    // From here on the cloud refuses renames, and the refusal shows the same failure message as
    // the empty name.
    reply("/device/modify", "20001");
    rowAction(list, 0, "Rename");
    type(alertField(), "Attic");
    tapAlertButton("OK");
    ASSERT_TRUE(waitForRequests("/device/modify", sent + 1));
    EXPECT_EQ(hudMessage(), "The device could not be renamed");
}

TEST_F(DeviceListTest, TheHomeNetworkIsOnlyANetworkThatIsThereAndNoAccessPoint) {
    struct Case {
        std::optional<std::string> joined;
        std::string stored;
    };
    // The cases run in order against one store. An access-point name starting with TOLVANE_, the
    // bare prefix, no network and an empty name each leave the previous value in place, while any
    // other name replaces it.
    std::vector<Case> cases = {
        {std::string("HomeNet"), "HomeNet"},
        {std::string("TOLVANE_B2"), "HomeNet"},
        {std::nullopt, "HomeNet"},
        {std::string(""), "HomeNet"},
        {std::string("家里的网"), "家里的网"},
        {std::string("TOLVANE_"), "家里的网"},
    };
    auto list = openList({device(kA1, true)}, 1);
    for (const auto& c : cases) {
        wifi->setSSID(c.joined);
        // Each becomeActive notification makes the list apply the rule to the current network.
        platform::NotificationCenter::defaultCenter()->post("becomeActive");
        EXPECT_EQ(VLDatabase::getDefaultSSID(), c.stored) << c.joined.value_or("(none)");
    }
    // The list's appearance applies the rule too.
    wifi->setSSID(std::string("Office"));
    // Pushing a screen and popping it makes the list appear again, without any notification.
    navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(VLDatabase::getDefaultSSID(), "Office");
}

// A reply asked for before an online event keeps the event's state; a reply asked for after it
// is newer and wins.
TEST_F(DeviceListTest, AStaleListReplyDoesNotUndoANewerPush) {
    auto list = openList({device(kA1, true, "Kitchen")}, 1);
    ASSERT_TRUE(waitForLink());
    std::atomic<bool> release{false};
    // The server answers on its own thread, so release is atomic. The handler polls every 5 ms and
    // holds the reply until the event has been shown.
    server->on("/v2.0/device/list", [&](const testsupport::ReceivedRequest&) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        nlohmann::json group = nlohmann::json::object();
        group["devices"] = nlohmann::json::array({device(kA1, true, "Kitchen")});
        nlohmann::json body = {{"result_code", "0"}, {"result_data", nlohmann::json::array({group})}};
        return testsupport::HttpsReply{200, body.dump()};
    });
    list->loadNewData();
    // Two requests means the reload was sent and its reply is still being held.
    ASSERT_TRUE(pumpUntil([&] { return requests("/device/list").size() == 2; }));
    push(std::string("/") + kA1 + "/S-1/1/0");
    ASSERT_TRUE(pumpUntil([&] { return rows(list).at(0).at(1) == "Offline"; }));
    release = true;
    ASSERT_TRUE(waitForRequests("/device/list", 2));
    platform::RunLoop::runFor(0.3);
    // The held reply says Online, but it was asked for before the offline event, so the row keeps
    // Offline.
    EXPECT_EQ(rows(list).at(0).at(1), "Offline") << "the reply was asked for before the event";

    // The handler is still installed and release is now true, so this newer request is answered at
    // once and its Online wins.
    list->loadNewData();
    ASSERT_TRUE(waitForRequests("/device/list", 3));
    ASSERT_TRUE(pumpUntil([&] { return rows(list).at(0).at(1) == "Online"; }));
}

// Only the screen that appeared last hears the pushes; what the list missed meanwhile shows when
// it is back, and the open device's record and its row agree.
TEST_F(DeviceListTest, TheLastScreenToAppearReceivesThePushes) {
    auto list = openList({device(kA1, true, "Kitchen"), device(kB2, true, "Study")}, 2);
    ASSERT_TRUE(waitForLink());
    // Opens kA1, so the main control screen is in front and hears the pushes instead of the list.
    ASSERT_TRUE(tapRow(table(list), {0, 0}));
    auto control = std::dynamic_pointer_cast<LHMaincontrollerVC>(navigationStack().back());
    ASSERT_TRUE(control);
    auto status = LHDeviceStatus::sharedDeviceStatus();
    // Another device's event: the control screen shows nothing.
    push(std::string("/") + kB2 + "/S-1/1/0");
    // A 10-field status record. The pump waits for the last field, "1F", so the record is known to
    // have been applied before the checks. In this record isOn is false and isSmartMode is true.
    push(std::string("/") + kA1 + "/S00/1/0,2,0,0000,1,0,0,0,0,1F");
    ASSERT_TRUE(pumpUntil([&] { return status->s00Array.size() == 10 && status->s00Array[9] == "1F"; }));
    EXPECT_FALSE(status->isOn);
    EXPECT_TRUE(status->isSmartMode);
    EXPECT_FALSE(hudMessage());
    EXPECT_EQ(control->deviceArray.size(), 10u) << "the main control screen keeps the list it heard";
    push(std::string("/") + kA1 + "/S-1/1/0");
    ASSERT_TRUE(pumpUntil([&] { return !status->isOnlind; }));
    // The control screen's offline message names no device, unlike the list's message.
    EXPECT_EQ(hudMessage(), "The device is offline");

    advance(1.1);
    // The answer is set before the pop, because the list asks for its devices when it reappears.
    answerList({device(kA1, true, "Kitchen"), device(kB2, true, "Study")});
    navigation->popViewControllerAnimated(false);
    // At once, before the new list: both words heard by the control screen.
    EXPECT_EQ(rows(list), (std::vector<std::vector<std::string>>{{"Kitchen", "Offline"}, {"Study", "Offline"}}));
    // The list asked after the events: its answer is newer, and the record follows the row.
    ASSERT_TRUE(waitForRequests("/device/list", 2));
    ASSERT_TRUE(pumpUntil([&] { return rows(list).at(0).at(1) == "Online"; }));
    EXPECT_TRUE(status->isOnlind);
    // The list is in front again: a status record changes nothing, an event marks a row.
    push(std::string("/") + kA1 + "/S00/1/1,2,0,0000,1");
    push(std::string("/") + kB2 + "/S-1/1/0");
    ASSERT_TRUE(pumpUntil([&] { return rows(list).at(1).at(1) == "Offline"; }));
    EXPECT_FALSE(status->isOn);
}

TEST_F(DeviceListTest, SignOutLeavesTheLinkAndTheHandlerButShowsNothingMore) {
    auto list = openList({device(kA1, true, "Kitchen")}, 1);
    ASSERT_TRUE(waitForLink());
    // Only the navigation stack keeps the list alive after the reset, so the weak pointer shows
    // whether sign-out releases it.
    std::weak_ptr<LHDeviceListVC> weak = list;
    list.reset();
    auto bar = navigation->navigationBar();
    // The left bar button of the list, which is in front, asks whether to sign out.
    ASSERT_TRUE(tap(navigation->topViewController()->navigationItem()->leftBarButtonItem()->barView(
        platform::Color::whiteColor())));
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Sign out of this account?");
    EXPECT_EQ(shown->buttons, (std::vector<std::string>{"Cancel", "OK"}));
    tapAlertButton("Cancel");
    EXPECT_EQ(navigationStack().size(), 2u);
    tap(navigation->topViewController()->navigationItem()->leftBarButtonItem()->barView(platform::Color::whiteColor()));
    tapAlertButton("OK");
    // Confirming pops back to the root controller.
    EXPECT_EQ(navigationStack().size(), 1u);
    // Lets deferred work run, so any release of the list is complete before the check.
    platform::RunLoop::drain();
    EXPECT_FALSE(weak.lock()) << "the list is gone";
    EXPECT_TRUE(VLMqtt::isConnected());
    push(std::string("/") + kA1 + "/S-1/1/0");
    // Gives the push time to be handled. No message may appear with the list gone, even though the
    // link stays up.
    platform::RunLoop::runFor(0.3);
    EXPECT_FALSE(hudMessage());
    EXPECT_TRUE(VLMqtt::isConnected());
}

// The sign-out question and its answers speak the program's language.
TEST_F(DeviceListTest, TheSignOutQuestionSpeaksTheProgramsLanguage) {
    struct Case {
        const char* language;
        std::string title;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {{"en-GB", "Sign out of this account?", {"Cancel", "OK"}},
                          {"zh-Hans-CN", "是否退出当前账号？", {"取消", "确定"}}};
    auto list = openList({device(kA1, true, "Kitchen")}, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is changed before each tap, and the alert takes its words from it.
        platform::Locale::setPreferredLanguages({c.language});
        ASSERT_TRUE(tap(list->navigationItem()->leftBarButtonItem()->barView(platform::Color::whiteColor())));
        auto shown = alert();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->title, c.title);
        EXPECT_EQ(shown->buttons, c.buttons);
        // In both languages the first button is the cancelling answer.
        ASSERT_TRUE(tapAlertButton(c.buttons.front()));
        EXPECT_EQ(navigationStack().size(), 2u) << "the first answer keeps the list";
    }
}

TEST_F(DeviceListTest, FiveTapsOnTheBarShowTheVersionAndTheAddButtonOpensTheWifiScreen) {
    // An access-point name is joined before the list opens, so the wifi screen shows it even
    // though the home rule would not store it.
    wifi->setSSID(std::string("TOLVANE_B2"));
    auto list = openList({device(kA1, true)}, 1);
    // Each of the five taps is on the navigation bar itself, not on a button.
    for (int i = 0; i < 5; ++i) tap(navigation->navigationBar());
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Version");
    EXPECT_EQ(shown->message, "1.0.3");
    EXPECT_EQ(shown->buttons, (std::vector<std::string>{"Cancel"}));
    tapAlertButton("Cancel");
    EXPECT_FALSE(alert());

    // The right bar button pushes the wifi input screen, which takes the joined network's name as
    // headSSID.
    ASSERT_TRUE(tap(list->navigationItem()->rightBarButtonItem()->barView(platform::Color::whiteColor())));
    auto wifiScreen = std::dynamic_pointer_cast<LHInputWiFiVC>(navigationStack().back());
    ASSERT_TRUE(wifiScreen);
    EXPECT_EQ(wifiScreen->headSSID, "TOLVANE_B2");
}

// A reload that fails says why and keeps the rows, but no longer as the cloud's word: each says it
// is the last known state until a list or an online word of its own comes.
TEST_F(DeviceListTest, PullingDownReloadsAndAFailedReloadKeepsTheRowsAsNotUpdated) {
    auto list = openList({device(kA1, true, "Kitchen"), device(kB2, false, "Study")}, 2);
    ASSERT_TRUE(waitForLink());
    // Pulls the table down by 120 points, waits until the total number of list requests is asked,
    // then waits for the header to stop.
    auto reload = [&](size_t asked) {
        EXPECT_TRUE(pull(table(list), 120));
        EXPECT_TRUE(pumpUntil([&] { return requests("/device/list").size() == asked; }));
        EXPECT_TRUE(pumpUntil([&] { return !table(list)->refreshHeader()->isRefreshing(); }));
    };
    // The failing code is shown in the message, with the error icon.
    reply("/device/list", "10001");
    reload(2);
    EXPECT_EQ(hudMessage(), "The server could not do this (code 10001)");
    EXPECT_EQ(hudIcon(), "error.png");
    const std::vector<std::vector<std::string>> stale = {{"Kitchen", "Last known: Online (not updated)"},
                                                         {"Study", "Last known: Offline (not updated)"}};
    EXPECT_EQ(rows(list), stale);
    // Stale rows lose their online and offline colours and turn gray.
    EXPECT_EQ(cell(list, 0)->onlineLabel->textColor(), platform::Color::grayColor());
    advance(1.5);

    // An online word is fresh news for its own row only.
    push(std::string("/") + kB2 + "/S-1/1/1");
    ASSERT_TRUE(pumpUntil([&] { return hudMessage() == "The device is online"; }));
    EXPECT_EQ(rows(list), (std::vector<std::vector<std::string>>{{"Kitchen", "Last known: Online (not updated)"},
                                                                 {"Study", "Online"}}));
    advance(1.5);

    // The cloud out of reach says so.
    server->stop();
    // The stopped server records no request, so the count stays at 2 while the pull still runs and
    // fails.
    reload(2);
    EXPECT_EQ(hudMessage(), "Cannot reach the server. Check the network and try again");
    advance(1.5);
}

TEST_F(DeviceListTest, AListAfterAFailedReloadIsFreshAgain) {
    auto list = openList({device(kA1, true, "Kitchen")}, 1);
    reply("/device/list", "10001");
    ASSERT_TRUE(pull(table(list), 120));
    ASSERT_TRUE(waitForRequests("/device/list", 2));
    ASSERT_TRUE(pumpUntil([&] { return !table(list)->refreshHeader()->isRefreshing(); }));
    EXPECT_EQ(rows(list), (std::vector<std::vector<std::string>>{{"Kitchen", "Last known: Online (not updated)"}}));
    advance(1.5);
    // A successful answer after the failure restores the plain mark and the green colour.
    answerList({device(kA1, true, "Kitchen")});
    ASSERT_TRUE(pull(table(list), 120));
    ASSERT_TRUE(waitForRequests("/device/list", 3));
    ASSERT_TRUE(pumpUntil([&] { return !table(list)->refreshHeader()->isRefreshing(); }));
    EXPECT_EQ(rows(list), (std::vector<std::vector<std::string>>{{"Kitchen", "Online"}}));
    EXPECT_EQ(cell(list, 0)->onlineLabel->textColor(), platform::Color(0.0, 0.7176470588235294, 0.1568627450980392));
}

}  // namespace
