#pragma once
// The Wi-Fi input screen of adding a device: the remembered home network's name (not editable) and
// its password. Until the phone has joined the new device's own access point (a network named
// "TOLVANE..."), a hint covers the screen; it goes when the screen opens on such a network or when
// the program returns to the foreground joined to one, and does not come back. Connect opens the
// provisioning screen with the name and the password as typed.
#include <memory>
#include <optional>
#include <string>

#include "app/Classes/Other/LHShowView.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TextField.h"

class LHInputWiFiVC : public platform::TableViewController, public platform::TextFieldDelegate {
public:
    static constexpr const char* kCellIdentifier = "registerVC";
    static constexpr long kFieldTag = 99;
    static constexpr double kRowHeight = 60;
    static constexpr double kHeaderHeight = 50;
    // The device's own access point.
    static constexpr const char* kAccessPointPrefix = "TOLVANE";

    LHInputWiFiVC();
    ~LHInputWiFiVC() override;

    std::weak_ptr<platform::TextField> ssidField, setpwField;
    std::weak_ptr<platform::Button> registerBtn;
    // The joined network when the list opened this screen; none when there was none.
    std::optional<std::string> headSSID;
    std::shared_ptr<LHShowView> showView;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::LightContent; }

    void back();
    // The connect button (the LAN variant replaces its step).
    virtual void connect();
    // On return to the foreground: a joined access point hides the hint.
    void refresh();

    long tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>&, long) override { return 2; }
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<platform::TableView>&,
                                                                            const platform::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(const std::shared_ptr<platform::TableView>&,
                                            const platform::IndexPath&) override {
        return kRowHeight;
    }
    std::optional<double> tableViewHeightForHeaderInSection(const std::shared_ptr<platform::TableView>&,
                                                            long) override {
        return kHeaderHeight;
    }
    std::shared_ptr<platform::View> tableViewViewForHeaderInSection(const std::shared_ptr<platform::TableView>&,
                                                                    long) override;

    bool textFieldShouldChangeCharactersInRange(const std::shared_ptr<platform::TextField>& field, platform::TextRange,
                                                const std::string& replacement) override;

private:
    std::shared_ptr<LHInputWiFiVC> self();
    static bool isAccessPoint(const std::optional<std::string>& ssid);
    std::unique_ptr<platform::ObserverToken> refreshView_;
};
