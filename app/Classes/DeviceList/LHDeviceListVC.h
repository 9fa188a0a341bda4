#pragma once
// The device list, shown after sign-in at index 1 of the navigation stack: the signed-in user's air
// cleaners under the banner carousel, with online marks kept current from the push channel.
// A row opens its device; a swipe renames or removes it; pulling down reloads; the bar adds a
// device or signs out. Each appearance (and each return to the foreground) remembers the joined
// Wi-Fi as the home network, unless it is a device's own access point.
//
// For the screens above it: LHMaincontrollerVC (from its interface file) is pushed with the opened
// device's ID, status list and type, after LHDeviceStatus has been filled; the add-device screens
// return here by popping to index 1, and this screen's appearance reloads the list.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Classes/DeviceList/DeviceListmodel.h"
#include "app/Classes/Other/SDCycleScrollView.h"
#include "platform/Error.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "sdk/Model/VLDevice.h"
#include "sdk/Tool/VLMqtt.h"

class LHDeviceListVC : public platform::ViewController,
                       public platform::TableViewDataSource,
                       public platform::TableViewDelegate,
                       public platform::AlertViewDelegate,
                       public SDCycleScrollViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "deviceListVC";
    static constexpr double kRowHeight = 80;
    static constexpr const char* kCompanyPrefix = "105B";
    enum AlertTag : long { RemoveAlert = 0, RenameAlert = 1 };

    LHDeviceListVC() = default;
    ~LHDeviceListVC() override;

    std::weak_ptr<platform::TableView> tableView;
    // The row whose action was chosen last, and its device: the alert acts on that device even
    // when a reload moved it in the meantime.
    long editRow = 0;
    std::optional<std::string> editDeviceID;
    std::shared_ptr<DeviceListmodel> model;
    std::shared_ptr<SDCycleScrollView> sdcycleScollerView;
    std::vector<std::shared_ptr<VLDevice>> deviceArr;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::LightContent; }

    // The pull-to-refresh block: asks the cloud for the list.
    void loadNewData();
    // Remembers the joined network as the home network, unless it is a device's access point.
    void saveHomeNetwork();
    void addDevice();
    void signOut();
    void showVersion();
    void openDeviceAtRow(long row);
    // The push handler this screen installs: online events of any device, held weakly.
    static VLMqttMessageBlock onlineEventHandler(std::weak_ptr<LHDeviceListVC> list);
    void onlineEvent(const std::string& deviceID, bool online);

    // What a row shows as the device's name.
    static std::string titleForDevice(const VLDevice& device);
    // The message of a device going offline, naming it as its row does (by its ID when not listed).
    std::string offlineMessage(const std::string& deviceID) const;

    long tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>&, long) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<platform::TableView>&,
                                                                            const platform::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(const std::shared_ptr<platform::TableView>&,
                                            const platform::IndexPath&) override {
        return kRowHeight;
    }
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<platform::TableView>&,
                                          const platform::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(const std::shared_ptr<platform::TableView>&,
                                        const platform::IndexPath&) override {
        return true;
    }
    void tableViewCommitEditingStyle(const std::shared_ptr<platform::TableView>&, platform::TableViewCellEditingStyle,
                                     const platform::IndexPath& indexPath) override;
    std::vector<platform::TableViewRowAction> tableViewEditActionsForRowAtIndexPath(
        const std::shared_ptr<platform::TableView>&, const platform::IndexPath&) override;

    void alertViewClickedButtonAtIndex(const std::shared_ptr<platform::AlertView>& alert, long buttonIndex) override;

private:
    std::shared_ptr<LHDeviceListVC> self();
    void chooseRow(long row);
    void showRemoveAlert();
    void showRenameAlert();
    void removeDevice(const std::string& deviceID);
    void renameDevice(const std::string& deviceID, const std::optional<std::string>& name);
    void listArrived(const std::vector<std::shared_ptr<VLDevice>>& devices, unsigned long askedAt);
    // The cloud's list did not come: said, and the rows kept, marked as not updated.
    void listFailed(const platform::Error& error);
    // Online words heard after the list shown was asked for.
    void applyOnlineWords();
    void reloadRowsOf(const std::string& deviceID);
    std::optional<long> rowOf(const std::string& deviceID) const;

    std::unique_ptr<platform::ObserverToken> becomeActive_;
    bool versionTapAttached_ = false;
    // The online-word moment the rows shown were asked for at.
    unsigned long shownAskedAt_ = 0;
    // Devices whose rows show what the cloud said before a reload failed, until the next list or
    // an online word of their own.
    std::set<std::string> staleDevices_;
};
