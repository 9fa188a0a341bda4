/*
 * Runs the Wi-Fi input screen of adding a device as a grouped table with two text-field rows, a
 * footer connect button and a hint view laid over the table. viewDidLoad wires the back item, the
 * connect button, a tap that ends editing, and an observer of the "refreshView" notification that
 * calls refresh. viewWillAppear adds the hint once and refills the read-only name field. The
 * table's cell method rebuilds both rows on each reuse and keeps weak handles to their fields.
 * connect checks that both fields hold text and pushes LHConfigDeviceVC with them. Every block
 * captures the screen weakly, so the bar item, gesture and observer never keep it alive.
 */
#include "app/Classes/DeviceList/config/LHInputWiFiVC.h"

#include "app/Classes/DeviceList/config/LHConfigDeviceVC.h"
#include "app/Classes/Other/LHAction.h"
#include "app/Classes/Other/LHTool.h"
#include "app/Classes/Other/MBProgressHUD+MJ.h"
#include "app/Classes/Other/MZButton.h"
#include "app/Classes/Other/UIBarButtonItem+LH.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "app/Classes/Other/UITextField+LH.h"
#include "platform/Bundle.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "sdk/Tool/VLDatabase.h"

// A grouped table draws the two rows as separate blocks over the grey background.
LHInputWiFiVC::LHInputWiFiVC() : platform::TableViewController(platform::TableViewStyle::Grouped) {}

LHInputWiFiVC::~LHInputWiFiVC() = default;

// This is a downcast of shared_from_this, so it works only once the screen is owned by a
// shared_ptr, and every registration below relies on that.
std::shared_ptr<LHInputWiFiVC> LHInputWiFiVC::self() {
    return std::static_pointer_cast<LHInputWiFiVC>(shared_from_this());
}

// rfind from position 0 can only match at index 0, so this is a prefix test: "TOLVANE-01" passes,
// "MyTOLVANE" fails, and no network at all fails.
bool LHInputWiFiVC::isAccessPoint(const std::optional<std::string>& ssid) {
    return ssid && ssid->rfind(kAccessPointPrefix, 0) == 0;
}

void LHInputWiFiVC::viewDidLoad() {
    auto table = tableView();
    table->setBackgroundColor(LH::colorWithR(237, 238, 239));
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    std::weak_ptr<LHInputWiFiVC> weak = self();
    navigationItem()->setLeftBarButtonItem(LH::itemWithIcon(
        "APP-3-1", std::string(), weak,
        [weak] {
            if (auto screen = weak.lock()) screen->back();
        },
        platform::LocalizedString("add_device")));

    double width = view()->bounds().width();
    // The button keeps 45-point margins on both sides, so on a 375-point-wide view it is 285
    // points wide.
    auto footer = std::make_shared<platform::View>(platform::Rect{0, 0, 1, 60});
    auto button = std::make_shared<platform::Button>(platform::Rect{45, 0, width - 90, 40});
    button->setTitle(platform::LocalizedString("connect"), platform::ControlStateNormal);
    button->setCornerRadius(6);
    // Clipping makes the background images follow the 6-point rounded corners.
    button->setClipsToBounds(true);
    button->setBackgroundImage(platform::Image::imageNamed("APP-3-4"), platform::ControlStateNormal);
    button->setBackgroundImage(platform::Image::imageNamed("APP-3-5"), platform::ControlStateHighlighted);
    LH::onTap(button, self(), &LHInputWiFiVC::connect);
    footer->addSubview(button);
    table->setTableFooterView(footer);
    registerBtn = button;

    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // With touches not cancelled, taps still reach the fields and the button while the gesture
    // ends editing.
    tap->setCancelsTouchesInView(false);
    tap->addTarget(weak, [weak](const std::shared_ptr<platform::GestureRecognizer>&) {
        if (auto screen = weak.lock()) screen->view()->endEditing(true);
    });
    table->addGestureRecognizer(tap);

    // Registered once and removed with the screen.
    refreshView_ = platform::NotificationCenter::defaultCenter()->addObserver("refreshView",
                                                                              [weak](const platform::Notification&) {
                                                                                  if (auto screen = weak.lock())
                                                                                      screen->refresh();
                                                                              });
}

void LHInputWiFiVC::viewWillAppear(bool) {
    // One hint for the screen's life: once gone it stays gone.
    if (!showView) {
        showView = std::make_shared<LHShowView>(platform::Screen::mainScreen().bounds());
        showView->setBackgroundColor(platform::Color::whiteColor());
        view()->addSubview(showView);
        // At creation the hint hides only if the network at opening, headSSID, was an access
        // point; otherwise only refresh can hide it later.
        if (isAccessPoint(headSSID)) showView->setHidden(true);
    }
    // These locks find nothing until the table has built its rows, and the cell method sets the
    // same text and state at that point.
    if (auto field = ssidField.lock()) {
        field->setText(VLDatabase::getDefaultSSID());
        field->setEnabled(false);
        field->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self()));
    }
    if (auto field = setpwField.lock())
        field->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self()));
}

// This checks the network joined now, not headSSID. If the phone is still off an access point
// nothing changes and the hint stays. Otherwise the reload rebuilds both rows, which re-reads the
// remembered network name.
void LHInputWiFiVC::refresh() {
    if (!isAccessPoint(LHTool::SSID())) return;
    if (showView) showView->setHidden(true);
    tableView()->reloadData();
}

void LHInputWiFiVC::back() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

std::shared_ptr<platform::View> LHInputWiFiVC::tableViewViewForHeaderInSection(
    const std::shared_ptr<platform::TableView>&, long) {
    // The header is an empty 1×1 view, and the 50-point header height comes from
    // tableViewHeightForHeaderInSection, so each section starts with a blank gap.
    return std::make_shared<platform::View>(platform::Rect{0, 0, 1, 1});
}

std::shared_ptr<platform::TableViewCell> LHInputWiFiVC::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) {
    // A new cell gets its text field once, tagged kFieldTag so that later configurations find it
    // through viewWithTag. Because cells are reused across both rows, every property that differs
    // between the rows is set again below.
    auto cell = table->dequeueReusableCellWithIdentifier(kCellIdentifier);
    double width = view()->bounds().width();
    if (!cell) {
        cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(platform::Color::clearColor());
        auto field = std::make_shared<platform::TextField>(platform::Rect{45, 10, width - 90, 40});
        field->setTag(kFieldTag);
        field->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
        field->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self()));
        field->setBackgroundColor(platform::Color::whiteColor());
        field->setCornerRadius(6);
        field->setClipsToBounds(true);
        field->setBorderWidth(1);
        field->setBorderColor(LH::colorWithR(198, 198, 198));
        // The empty 10-point left view keeps the text 10 points in from the border.
        field->setLeftView(std::make_shared<platform::View>(platform::Rect{0, 0, 10, 10}));
        field->setLeftViewMode(platform::TextFieldViewMode::Always);
        cell->contentView()->addSubview(field);
    }
    auto field = std::dynamic_pointer_cast<platform::TextField>(cell->viewWithTag(kFieldTag));
    // A dequeued cell without the tagged field is returned unconfigured.
    if (!field) return cell;
    // Row 0 is the network name and every other row is the password; the table has two rows.
    if (indexPath.row == 0) {
        field->setPlaceholder(platform::LocalizedString("enter_WLAN_SSID"));
        field->setReturnKeyType(platform::ReturnKeyType::Next);
        field->setText(VLDatabase::getDefaultSSID());
        field->setSecureTextEntry(false);
        // These reset what a reused password cell may carry: the eye button and secure entry.
        field->setRightView(nullptr);
        ssidField = field;
        // The name cannot be typed: it always comes from VLDatabase's remembered network.
        field->setUserInteractionEnabled(false);
        field->setEnabled(false);
    } else {
        field->setPlaceholder(platform::LocalizedString("enter_WLAN_passphrase"));
        field->setReturnKeyType(platform::ReturnKeyType::Next);
        field->setSecureTextEntry(true);
        field->setUserInteractionEnabled(true);
        field->setEnabled(true);
        setpwField = field;
        // The field holds the eye as its right view, so the eye's block captures the field weakly
        // to avoid a cycle.
        std::weak_ptr<platform::TextField> weakField = field;
        // A fresh eye is made each time the row is configured, so it starts unselected, which
        // matches the secure entry set above.
        auto eye = MZButton::initWithFrame({0, 0, 45, 45}, "", "", platform::Color::clearColor(), "", "", "",
                                           [weakField](const std::shared_ptr<MZButton>& button) {
                                               button->setSelected(!button->isSelected());
                                               // Selected shows the password in clear.
                                               if (auto f = weakField.lock())
                                                   f->setSecureTextEntry(!button->isSelected());
                                           });
        eye->setImage(platform::Image::imageNamed("眼睛"), platform::ControlStateNormal);
        eye->setImage(platform::Image::imageNamed("绿眼睛"), platform::ControlStateSelected);
        field->setRightView(eye);
        field->setRightViewMode(platform::TextFieldViewMode::Always);
    }
    return cell;
}

// The name is checked before the password, and each failure shows its message and focuses that
// field. The password is passed on as typed, with no length rule.
void LHInputWiFiVC::connect() {
    auto name = ssidField.lock(), password = setpwField.lock();
    if (LH::text(ssidField).empty()) {
        MJ::showError(platform::LocalizedString("enter_WLAN_SSID"));
        if (name) name->becomeFirstResponder();
        return;
    }
    if (LH::text(setpwField).empty()) {
        MJ::showError(platform::LocalizedString("WLAN_nil"));
        if (password) password->becomeFirstResponder();
        return;
    }
    auto config = std::make_shared<LHConfigDeviceVC>();
    config->ssid = LH::text(ssidField);
    // As typed: no length rule applies.
    config->password = LH::text(setpwField);
    if (auto nav = navigationController()) nav->pushViewController(config, true);
}

bool LHInputWiFiVC::textFieldShouldChangeCharactersInRange(const std::shared_ptr<platform::TextField>&,
                                                           platform::TextRange, const std::string& replacement) {
    // Only a return key press is handled; every other edit is allowed.
    if (replacement != "\n") return true;
    auto name = ssidField.lock(), password = setpwField.lock();
    if (LH::text(ssidField).empty()) {
        if (name) name->becomeFirstResponder();
    } else if (LH::text(setpwField).empty()) {
        if (password) password->becomeFirstResponder();
    }
    // Returning false keeps the newline out of the field. Return moves focus to the first empty
    // field and never starts connect: with both fields filled it does nothing.
    return false;
}
