/*
 * Runs the device list screen: it asks the cloud through VLAPI for the account's devices, keeps
 * those whose ID starts with kCompanyPrefix and whose type is not 2, and draws them as table rows.
 * Online pushes come through the handler installed with LHStatusTopic on each appearance; each is
 * recorded in LHOnlineRecord, updates the matching rows and shows a message. Words heard after a
 * list was asked for are laid over that list when it arrives or the screen reappears, and a failed
 * reload marks every row stale until fresh data comes. Swipe actions store the chosen device ID
 * and show an alert whose confirm button removes or renames that device. Opening a row fills the
 * shared LHDeviceStatus before pushing the control screen.
 */
#include "app/Classes/DeviceList/LHDeviceListVC.h"

#include "app/Classes/DeviceList/LHdeviceCell.h"
#include "app/Classes/DeviceList/config/LHInputWiFiVC.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHMaincontrollerVC.h"
#include "app/Classes/Main/LHOnlineRecord.h"
#include "app/Classes/Main/LHStatusTopic.h"
#include "app/Classes/Other/LHErrorText.h"
#include "app/Classes/Other/LHTool.h"
#include "app/Classes/Other/MBProgressHUD+MJ.h"
#include "app/Classes/Other/NSBundle+LH.h"
#include "app/Classes/Other/NSString+LH.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "sdk/API/VLAPI.h"

namespace {

// Banner image names, shown in this order by the carousel.
const std::vector<std::string> kBannerImages = {"C03", "C04", "H03", "H05", "H06"};
// Upper bound on LH::length of a new name: 20 passes, 21 is refused.
constexpr size_t kMaximumNameLength = 20;

}  // namespace

LHDeviceListVC::~LHDeviceListVC() = default;

std::shared_ptr<LHDeviceListVC> LHDeviceListVC::self() {
    // Only valid once the screen is owned by a shared_ptr; every caller here runs from viewDidLoad
    // onward.
    return std::static_pointer_cast<LHDeviceListVC>(shared_from_this());
}

void LHDeviceListVC::viewDidLoad() {
    std::weak_ptr<LHDeviceListVC> weak = self();
    // The block holds the screen weakly, so a foreground notification after the screen is gone
    // does nothing; the token lives as long as the screen.
    becomeActive_ = platform::NotificationCenter::defaultCenter()->addObserver("becomeActive",
                                                                               [weak](const platform::Notification&) {
                                                                                   if (auto list = weak.lock())
                                                                                       list->saveHomeNetwork();
                                                                               });

    setTitle(platform::LocalizedString("device_title"));
    view()->setBackgroundColor(LH::colorWithR(237, 238, 239));
    if (auto nav = navigationController()) {
        auto bar = nav->navigationBar();
        bar->setTintColor(platform::Color::blackColor());
        bar->setTitleTextAttributes(platform::Color::whiteColor(), platform::Font::systemFontOfSize(20));
    }

    auto screen = platform::Screen::mainScreen().bounds();
    // The table starts at y 200 and takes the rest of the screen height, e.g. a 667-high screen
    // gives a 467-high table.
    auto table =
        std::make_shared<platform::TableView>(platform::Rect{0, 200, view()->bounds().width(), screen.height() - 200});
    table->setBackgroundColor(platform::Color::clearColor());
    // The screen is its own data source and delegate; both casts share the one shared_ptr.
    table->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self()));
    table->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self()));
    // No separator lines below the last row.
    table->setTableFooterView(std::make_shared<platform::View>());
    view()->addSubview(table);
    tableView = table;

    std::vector<std::shared_ptr<platform::Image>> images;
    for (const auto& name : kBannerImages) images.push_back(platform::Image::imageNamed(name));
    sdcycleScollerView = SDCycleScrollView::cycleScrollViewWithFrame({0, 64, screen.width(), 200}, images);
    view()->addSubview(sdcycleScollerView);
    sdcycleScollerView->setUserInteractionEnabled(true);
    sdcycleScollerView->delegate = std::static_pointer_cast<SDCycleScrollViewDelegate>(self());
    sdcycleScollerView->setPageControlStyle(SDCycleScrollView::Classic);

    // Bar button blocks capture the screen weakly, so the bar does not keep it alive.
    navigationItem()->setRightBarButtonItem(platform::BarButtonItem::withImage(
        platform::Image::imageNamed("添加.png"), platform::BarButtonItemStyle::Plain, weak, [weak] {
            if (auto list = weak.lock()) list->addDevice();
        }));
    navigationItem()->setLeftBarButtonItem(platform::BarButtonItem::withImage(
        platform::Image::imageNamed("返回.png"), platform::BarButtonItemStyle::Plain, weak, [weak] {
            if (auto list = weak.lock()) list->signOut();
        }));

    // Pull-to-refresh runs loadNewData; viewWillAppear and a successful rename start it too.
    table->setRefreshHeader(platform::RefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto list = weak.lock()) list->loadNewData();
    }));
}

void LHDeviceListVC::viewWillAppear(bool) {
    auto nav = navigationController();
    if (nav) nav->setNavigationBarHidden(false);
    // Order matters: words are applied against the previous request time before the refresh header
    // starts, whose block asks for a new list.
    saveHomeNetwork();
    // What was heard while another screen received the pushes shows at once, before the new list.
    applyOnlineWords();
    if (auto table = tableView.lock()) table->refreshHeader()->beginRefreshing();
    // The flag keeps a second five-tap recognizer from being added on each later appearance.
    if (nav && !versionTapAttached_) {
        versionTapAttached_ = true;
        auto five = std::make_shared<platform::TapGestureRecognizer>();
        five->setNumberOfTapsRequired(5);
        std::weak_ptr<LHDeviceListVC> weak = self();
        five->addTarget(weak, [weak](const std::shared_ptr<platform::GestureRecognizer>&) {
            if (auto list = weak.lock()) list->showVersion();
        });
        nav->navigationBar()->addGestureRecognizer(five);
    }
    // A fresh model each appearance, so the last event heard before is forgotten.
    model = std::make_shared<DeviceListmodel>();
    // Installed on every appearance; the handler holds the screen weakly.
    LHStatusTopic::install(onlineEventHandler(self()));
}

void LHDeviceListVC::saveHomeNetwork() { LHTool::rememberHomeNetwork(); }

void LHDeviceListVC::loadNewData() {
    std::weak_ptr<LHDeviceListVC> weak = self();
    // Taken before the request, so any word recorded after this moment counts as newer than the
    // list it returns.
    unsigned long askedAt = LHOnlineRecord::now();
    // Both callbacks hold the screen weakly and do nothing once it is gone.
    VLAPI::deviceLiseSuccess(
        [weak, askedAt](const std::vector<std::shared_ptr<VLDevice>>& devices) {
            if (auto list = weak.lock()) list->listArrived(devices, askedAt);
        },
        [weak](const platform::Error& error) {
            if (auto list = weak.lock()) list->listFailed(error);
        });
}

void LHDeviceListVC::listFailed(const platform::Error& error) {
    // Rows are not removed: every listed ID goes into staleDevices_, a device without an ID as an
    // empty string.
    MJ::showError(LHErrorText::describe(error));
    // The rows stay, but what they say is no longer what the cloud says.
    staleDevices_.clear();
    for (const auto& device : deviceArr) staleDevices_.insert(device->ID.value_or(""));
    if (auto table = tableView.lock()) {
        table->refreshHeader()->endRefreshing();
        // Reloaded so the stale marks show.
        table->reloadData();
    }
}

void LHDeviceListVC::listArrived(const std::vector<std::shared_ptr<VLDevice>>& devices, unsigned long askedAt) {
    auto table = tableView.lock();
    // The refresh ends whether or not the list is empty.
    if (table) table->refreshHeader()->endRefreshing();
    // An account without devices is no failure: the message tells what to do next.
    if (devices.empty()) MJ::showInfo(platform::LocalizedString("not_find_device"));
    deviceArr.clear();
    // A fresh list replaces all stale marks.
    staleDevices_.clear();
    for (const auto& device : devices) {
        // Drops null entries, entries without an ID, and IDs not starting with the prefix;
        // rfind(prefix, 0) == 0 tests the start, so "105B1234" stays and "A105B" goes.
        if (!device || !device->ID || device->ID->rfind(kCompanyPrefix, 0) != 0) continue;
        // Type 2 devices are left out; a missing type passes an empty string to wholeNumber.
        if (LHStatusTopic::wholeNumber(device->type.value_or("")) == 2) continue;
        deviceArr.push_back(device);
    }
    // A word heard after the list was asked for is newer than the list.
    shownAskedAt_ = askedAt;
    applyOnlineWords();
}

void LHDeviceListVC::applyOnlineWords() {
    auto status = LHDeviceStatus::sharedDeviceStatus();
    for (const auto& device : deviceArr) {
        // Every row here has an ID, since listArrived admits only devices with one; a newer word
        // overrides the cloud's online flag and clears the stale mark.
        if (auto word = LHOnlineRecord::heardSince(*device->ID, shownAskedAt_)) {
            device->online = *word;
            staleDevices_.erase(*device->ID);
        }
        // The open device's record says what its row says.
        if (status->deviceID == device->ID) status->isOnlind = device->online;
    }
    // The whole table reloads, even when no word changed anything.
    if (auto table = tableView.lock()) table->reloadData();
}

VLMqttMessageBlock LHDeviceListVC::onlineEventHandler(std::weak_ptr<LHDeviceListVC> list) {
    // Only the topic is read; the command argument is ignored.
    return [list](const std::string& topic, const std::shared_ptr<VLHardwareCMD>&) {
        // Gone with its screen (after sign-out): nothing is shown.
        auto screen = list.lock();
        if (!screen) return;
        auto push = LHStatusTopic::parse(topic);
        // Topics that do not parse, and pushes carrying no online word, are dropped silently.
        if (!push) return;
        if (auto word = push->onlineWord()) screen->onlineEvent(push->deviceID, *word);
    };
}

void LHDeviceListVC::onlineEvent(const std::string& deviceID, bool online) {
    // Coming online shows a general word; going offline names the device, listed or not.
    if (online) {
        LHStatusTopic::showOnlineWord(true);
    } else {
        MJ::showError(offlineMessage(deviceID));
    }
    // Created when absent, so an event before any appearance still has a model to fill.
    if (!model) model = std::make_shared<DeviceListmodel>();
    model->isOnline = online;
    model->titleName = deviceID;
    // Recorded even for unlisted devices, so applyOnlineWords can lay the word over a later list.
    LHOnlineRecord::record(deviceID, online);
    staleDevices_.erase(deviceID);
    // Every row with this ID is updated, duplicates included.
    for (const auto& device : deviceArr) {
        if (device->ID == model->titleName) device->online = model->isOnline;
    }
    // Only this device's rows redraw, without animation; nothing happens when it is not listed.
    reloadRowsOf(deviceID);
}

void LHDeviceListVC::reloadRowsOf(const std::string& deviceID) {
    auto table = tableView.lock();
    if (!table) return;
    std::vector<platform::IndexPath> rows;
    for (size_t i = 0; i < deviceArr.size(); ++i) {
        // Always section 0: the row count ignores the section, so the table has a single one.
        if (deviceArr[i]->ID == deviceID) rows.push_back({0, static_cast<long>(i)});
    }
    if (!rows.empty()) table->reloadRowsAtIndexPaths(rows, platform::TableViewRowAnimation::None);
}

// Returns the first row with this ID, or none.
std::optional<long> LHDeviceListVC::rowOf(const std::string& deviceID) const {
    for (size_t i = 0; i < deviceArr.size(); ++i) {
        if (deviceArr[i]->ID == deviceID) return static_cast<long>(i);
    }
    return std::nullopt;
}

std::string LHDeviceListVC::offlineMessage(const std::string& deviceID) const {
    // The list holds several devices: the message says which one, by the name its row shows.
    VLDevice unlisted;
    unlisted.ID = deviceID;
    const VLDevice* device = &unlisted;
    for (const auto& listed : deviceArr) {
        if (listed->ID == deviceID) device = listed.get();
    }
    return LH::localizedWithValues("notOnlinedev_named", {titleForDevice(*device)});
}

std::string LHDeviceListVC::titleForDevice(const VLDevice& device) {
    std::string id = device.ID.value_or("");
    auto tail = [&id](size_t n) { return id.size() > n ? id.substr(id.size() - n) : id; };
    // Falls back to the prefix plus the ID's last six characters when the title is absent, empty
    // or equals the ID's last eight. For ID "105B0011223344" with title "11223344", tail(8)
    // matches, so the row shows "105B223344". An ID shorter than n is used whole.
    if (!device.title || device.title->empty() || *device.title == tail(8)) return "105B" + tail(6);
    return *device.title;
}

long LHDeviceListVC::tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>&, long) {
    return static_cast<long>(deviceArr.size());
}

std::shared_ptr<platform::TableViewCell> LHDeviceListVC::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) {
    // Reuses a cell by identifier; a new one is made when none is free or the reused one is not an
    // LHdeviceCell.
    auto cell = std::dynamic_pointer_cast<LHdeviceCell>(table->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = std::make_shared<LHdeviceCell>(platform::TableViewCellStyle::Value1, kCellIdentifier);
        cell->setBackgroundColor(platform::Color::clearColor());
    }
    // at() throws when the row is outside deviceArr.
    const auto& device = *deviceArr.at(static_cast<size_t>(indexPath.row));
    cell->titleLabel->setText(titleForDevice(device));
    cell->titleLabel->setFont(platform::Font::systemFontOfSize(17));
    std::string online =
        platform::LocalizedString(device.online ? "socket_online_status_on" : "socket_online_status_off");
    bool stale = staleDevices_.count(device.ID.value_or("")) > 0;
    // A stale row wraps the online word in the stale text and turns gray; otherwise online is
    // green and offline red.
    if (stale) online = LH::localizedWithValues("socket_online_status_stale", {online});
    cell->onlineLabel->setText(online);
    cell->onlineLabel->setFont(platform::Font::systemFontOfSize(12));
    cell->onlineLabel->setTextColor(stale           ? platform::Color::grayColor()
                                    : device.online ? platform::Color(0.0, 0.7176470588235294, 0.1568627450980392)
                                                    : platform::Color::redColor());
    cell->iconImage->setImage(platform::Image::imageNamed(device.online ? "设备2" : "设备4"));
    return cell;
}

void LHDeviceListVC::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<platform::TableView>& table,
                                                      const platform::IndexPath& indexPath) {
    // Deselects with animation before opening.
    table->deselectRowAtIndexPath(indexPath, true);
    openDeviceAtRow(indexPath.row);
}

void LHDeviceListVC::openDeviceAtRow(long row) {
    // Rows outside the list are ignored.
    if (row < 0 || row >= static_cast<long>(deviceArr.size())) return;
    auto device = deviceArr[static_cast<size_t>(row)];
    // An offline device is not opened; a message shows instead.
    if (!device->online) {
        MJ::showError(platform::LocalizedString("shebeibuzaixian"));
        return;
    }
    // The shared status is filled before the push, so the control screen reads the opened device's
    // type, ID and state.
    auto status = LHDeviceStatus::sharedDeviceStatus();
    status->typeID = device->type;
    status->deviceID = device->ID;
    status->isOnlind = device->online;
    auto control = std::make_shared<LHMaincontrollerVC>();
    control->deviceID = device->ID;
    control->deviceArray = device->s00Array.value_or(std::vector<std::string>{});
    control->type = device->type;
    status->s00Array = device->s00Array.value_or(std::vector<std::string>{});
    // The heard-at time is cleared, since this status list comes from the cloud's list.
    status->s00HeardAt.reset();
    // The first status entry decides whether the device is on; an empty list means off.
    status->isOn = !status->s00Array.empty() && LHStatusTopic::isTrue(status->s00Array.front());
    if (auto nav = navigationController()) nav->pushViewController(control, true);
}

void LHDeviceListVC::chooseRow(long row) {
    // An out-of-range row stores no device ID, and the confirm button then does nothing.
    editRow = row;
    editDeviceID =
        row >= 0 && row < static_cast<long>(deviceArr.size()) ? deviceArr[static_cast<size_t>(row)]->ID : std::nullopt;
}

std::vector<platform::TableViewRowAction> LHDeviceListVC::tableViewEditActionsForRowAtIndexPath(
    const std::shared_ptr<platform::TableView>&, const platform::IndexPath&) {
    std::weak_ptr<LHDeviceListVC> weak = self();
    // Remove uses the default style and no colour; rename is drawn green.
    platform::TableViewRowAction remove{platform::TableViewRowActionStyle::Default, platform::LocalizedString("Remove"),
                                        std::nullopt,
                                        [weak](const platform::TableViewRowAction&, const platform::IndexPath& ip) {
                                            auto list = weak.lock();
                                            if (!list) return;
                                            // The row and its device are stored before the alert,
                                            // which reads editDeviceID when answered.
                                            list->chooseRow(ip.row);
                                            list->showRemoveAlert();
                                        }};
    platform::TableViewRowAction rename{platform::TableViewRowActionStyle::Normal,
                                        platform::LocalizedString("Rmingming"), LH::colorWithR(0, 183, 40),
                                        [weak](const platform::TableViewRowAction&, const platform::IndexPath& ip) {
                                            auto list = weak.lock();
                                            if (!list) return;
                                            list->chooseRow(ip.row);
                                            list->showRenameAlert();
                                        }};
    return {remove, rename};
}

void LHDeviceListVC::tableViewCommitEditingStyle(const std::shared_ptr<platform::TableView>&,
                                                 platform::TableViewCellEditingStyle,
                                                 const platform::IndexPath& indexPath) {
    // Committing a swipe delete also only asks first, through the same alert.
    chooseRow(indexPath.row);
    showRemoveAlert();
}

void LHDeviceListVC::showRemoveAlert() {
    auto alert = std::make_shared<platform::AlertView>(
        platform::LocalizedString("remove_device"), std::string(),
        std::static_pointer_cast<platform::AlertViewDelegate>(self()), platform::LocalizedString("cancel"),
        std::vector<std::string>{platform::LocalizedString("remove_yes")});
    // The tag tells the shared delegate method which alert was answered.
    alert->setTag(RemoveAlert);
    alert->show();
}

void LHDeviceListVC::showRenameAlert() {
    auto alert = std::make_shared<platform::AlertView>(
        platform::LocalizedString("Rmingming"), std::string(),
        std::static_pointer_cast<platform::AlertViewDelegate>(self()), platform::LocalizedString("cancel"),
        std::vector<std::string>{platform::LocalizedString("remove_yes")});
    alert->setTag(RenameAlert);
    alert->setAlertViewStyle(platform::AlertViewStyle::PlainTextInput);
    if (auto field = alert->textFieldAtIndex(0)) field->setPlaceholder(platform::LocalizedString("shurumingzi"));
    alert->show();
}

void LHDeviceListVC::alertViewClickedButtonAtIndex(const std::shared_ptr<platform::AlertView>& alert,
                                                   long buttonIndex) {
    // Dismisses the keyboard of the rename field before acting.
    view()->endEditing(true);
    alert->endEditing(true);
    // Index 1 is the confirm button, 0 is cancel; with no stored device nothing happens.
    if (buttonIndex != 1 || !editDeviceID) return;
    if (alert->tag() == RemoveAlert) {
        removeDevice(*editDeviceID);
    } else if (alert->tag() == RenameAlert) {
        auto field = alert->textFieldAtIndex(0);
        // No field gives an absent name, which renameDevice refuses.
        renameDevice(*editDeviceID, field ? field->text() : std::nullopt);
    }
}

void LHDeviceListVC::removeDevice(const std::string& deviceID) {
    // A HUD with no text shows while the request runs; both outcomes hide it first.
    auto hud = MJ::showMessage("");
    std::weak_ptr<LHDeviceListVC> weak = self();
    VLAPI::deviceDeleteWithDeviceID(
        deviceID,
        [weak, hud, deviceID] {
            if (hud) hud->hide(true);
            // Whichever device went, the open one is no longer known to be there.
            auto status = LHDeviceStatus::sharedDeviceStatus();
            // Any successful delete clears the shared status, whether or not it was the open
            // device.
            status->deviceID.reset();
            status->isOnlind = false;
            auto list = weak.lock();
            if (!list) return;
            // The row is looked up by ID after the request, since a reload may have moved or
            // dropped it; if gone, nothing is removed.
            auto row = list->rowOf(deviceID);
            if (!row) return;
            // Erased before the table deletes the row, so the row count already matches.
            list->deviceArr.erase(list->deviceArr.begin() + *row);
            if (auto table = list->tableView.lock()) {
                table->deleteRowsAtIndexPaths({{0, *row}}, platform::TableViewRowAnimation::Automatic);
            }
        },
        [hud](const platform::Error&) {
            if (hud) hud->hide(true);
            MJ::showError(platform::LocalizedString("remfaile"));
        });
}

void LHDeviceListVC::renameDevice(const std::string& deviceID, const std::optional<std::string>& name) {
    // An absent or empty name is refused before any request.
    if (!name || name->empty()) {
        MJ::showError(platform::LocalizedString("xiugaifaile"));
        return;
    }
    // The length is measured with LH::length, not the byte size.
    if (LH::length(*name) > kMaximumNameLength) {
        MJ::showError(platform::LocalizedString("xiugaifaile1-20"));
        return;
    }
    std::weak_ptr<LHDeviceListVC> weak = self();
    // Only the name is sent; the other two fields stay absent.
    VLAPI::deviceModifyWithDeviceID(
        deviceID, name, std::nullopt, std::nullopt,
        [weak] {
            auto list = weak.lock();
            auto table = list ? list->tableView.lock() : nullptr;
            // Success reloads the whole list through the refresh header rather than editing the
            // row.
            if (table) table->refreshHeader()->beginRefreshing();
        },
        [](const platform::Error&) { MJ::showError(platform::LocalizedString("xiugaifaile")); });
}

void LHDeviceListVC::addDevice() {
    auto wifi = std::make_shared<LHInputWiFiVC>();
    // The Wi-Fi screen starts with the currently joined SSID filled in.
    wifi->headSSID = LHTool::SSID();
    if (auto nav = navigationController()) nav->pushViewController(wifi, true);
}

void LHDeviceListVC::signOut() {
    // The question and its answers are the Chinese texts, looked up as keys so that other languages
    // read them in their own words.
    auto alert = std::make_shared<platform::AlertController>(platform::LocalizedString("是否退出当前账号？"),
                                                             std::nullopt, platform::AlertControllerStyle::Alert);
    // Cancel has no handler and only closes the alert.
    alert->addAction({platform::LocalizedString("取消"), platform::AlertActionStyle::Default, nullptr});
    std::weak_ptr<LHDeviceListVC> weak = self();
    // Only the screen goes: the token, the saved sign-in, the push link and its handler stay.
    alert->addAction(
        {platform::LocalizedString("确定"), platform::AlertActionStyle::Default, [weak](const platform::AlertAction&) {
             auto list = weak.lock();
             auto nav = list ? list->navigationController() : nullptr;
             // Pops only this screen off the navigation stack.
             if (nav) nav->popViewControllerAnimated(true);
         }});
    presentViewController(alert, true);
}

void LHDeviceListVC::showVersion() {
    // The message is the bundle's CFBundleShortVersionString value.
    auto alert = std::make_shared<platform::AlertController>(platform::LocalizedString("Version"),
                                                             LH::infoString("CFBundleShortVersionString"),
                                                             platform::AlertControllerStyle::Alert);
    alert->addAction({platform::LocalizedString("Cancel"), platform::AlertActionStyle::Cancel, nullptr});
    presentViewController(alert, true);
}
