/*
 * Runs the sign-in screen as a two-row table, phone and password, both filled from the saved
 * account, between a logo header and a footer of buttons and a version label. login checks the
 * fields, writes the user ID and area code to the user defaults, and calls VLAPI. On success it
 * saves the account, connects MQTT, remembers the home network and pushes the device list; on
 * failure it shows a message. Register and forgot-password open the "Login" storyboard's
 * "registerVC" scene, which hands the phone back, and on reset the password too, through callbacks
 * that capture this screen weakly. The area code and country come from the defaults, or otherwise
 * from the local area.
 */
#include "app/Classes/Login/LHLoginViewController.h"

#include "app/Classes/DeviceList/LHDeviceListVC.h"
#include "app/Classes/Login/LHLoginCell.h"
#include "app/Classes/Login/LHRegisterVC.h"
#include "app/Classes/Login/countryCode/LHAreaCode.h"
#include "app/Classes/Login/countryCode/SectionsViewController.h"
#include "app/Classes/Other/LHAction.h"
#include "app/Classes/Other/LHErrorText.h"
#include "app/Classes/Other/LHTool.h"
#include "app/Classes/Other/MBProgressHUD+MJ.h"
#include "app/Classes/Other/NSBundle+LH.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "app/Classes/Other/UITextField+LH.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "sdk/API/VLAPI.h"
#include "sdk/Account/VLAccount.h"
#include "sdk/Model/VLResultCode.h"
#include "sdk/Tool/VLMqtt.h"

namespace {

const char* const kCellIdentifier = "loginView";

// A missing text and an empty one count alike as not filled.
bool filled(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

std::shared_ptr<LHLoginViewController> LHLoginViewController::self() {
    return std::static_pointer_cast<LHLoginViewController>(shared_from_this());
}

// Taps are bound through self(), so the screen must already be owned by a shared_ptr.
std::shared_ptr<platform::Button> LHLoginViewController::makeButton(const platform::Rect& frame,
                                                                    const std::string& titleKey,
                                                                    void (LHLoginViewController::*action)()) {
    auto button = std::make_shared<platform::Button>(frame);
    button->setTitle(platform::LocalizedString(titleKey), platform::ControlStateNormal);
    LH::onTap(button, self(), action);
    return button;
}

void LHLoginViewController::layoutHeader(const std::shared_ptr<platform::View>& header) {
    auto logo = std::make_shared<platform::ImageView>();
    logo->setImage(platform::Image::imageNamed("APP-01_01"));
    logo->setContentMode(platform::ContentMode::ScaleAspectFit);
    header->addSubview(logo);
    logoView = logo;
}

void LHLoginViewController::layoutFooter(const std::shared_ptr<platform::View>& footer) {
    double w = platform::Screen::mainScreen().bounds().width();
    auto remember = makeButton({30, 8, 160, 30}, "login_remember", &LHLoginViewController::rememberPW);
    remember->setImage(platform::Image::imageNamed("checkbox"), platform::ControlStateNormal);
    remember->setImage(platform::Image::imageNamed("checkbox_selected"), platform::ControlStateSelected);
    remember->setTitleColor(LH::colorWithR(90, 90, 90), platform::ControlStateNormal);
    rememberPWBtn = remember;

    auto loginButton = makeButton({30, 46, w - 60, 46}, "login_login", &LHLoginViewController::login);
    loginButton->setBackgroundColor(LH::colorWithR(40, 160, 140));
    loginButton->setCornerRadius(8);
    loginButton->setTitleColor(platform::Color::whiteColor(), platform::ControlStateNormal);
    loginBtn = loginButton;

    auto registerButton = makeButton({30, 104, 130, 30}, "login_register", &LHLoginViewController::regist);
    registerButton->setTitleColor(LH::colorWithR(40, 160, 140), platform::ControlStateNormal);
    registerBtn = registerButton;

    // The 160-point button at w - 190 ends 30 points from the right edge, matching the 30-point
    // left margin.
    auto forgetButton = makeButton({w - 190, 104, 160, 30}, "login_forgot_password", &LHLoginViewController::forgetPW);
    forgetButton->setTitleColor(LH::colorWithR(120, 120, 120), platform::ControlStateNormal);
    forgetPWBtn = forgetButton;

    // The flexible top margin keeps the label pinned 30 points above the footer's bottom as the
    // footer's height changes.
    auto version = std::make_shared<platform::Label>(platform::Rect{0, footer->bounds().height() - 30, w, 20});
    version->setTextAlignment(platform::TextAlignment::Center);
    version->setFont(platform::Font::systemFontOfSize(13));
    version->setTextColor(LH::colorWithR(150, 150, 150));
    version->setAutoresizingMask(platform::AutoresizingFlexibleTopMargin);
    banben = version;

    for (const auto& v :
         std::vector<std::shared_ptr<platform::View>>{remember, loginButton, registerButton, forgetButton, version}) {
        footer->addSubview(v);
    }
}

void LHLoginViewController::viewDidLoad() {
    auto table = tableView();
    auto background = std::make_shared<platform::ImageView>();
    background->setBackgroundColor(LH::colorWithR(237, 238, 239));
    table->setBackgroundView(background);
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);

    double h = view()->bounds().height();
    // The header takes 30% of the view height and the footer 70% minus 180. For h = 667 that gives
    // 200.1 and 286.9, leaving 180 points for the rows.
    auto header = std::make_shared<platform::View>(platform::Rect{0, 0, 100, 0.3 * h});
    auto footer = std::make_shared<platform::View>(platform::Rect{0, 0, 100, 0.7 * h - 180});
    layoutHeader(header);
    layoutFooter(footer);
    table->setTableHeaderView(header);
    table->setTableFooterView(footer);
    headerView = header;
    footerView = footer;

    // The saved choice is restored here, but viewWillAppear hides the button every time.
    if (auto remember = rememberPWBtn.lock()) {
        remember->setSelected(platform::UserDefaults::standard().boolForKey("isRememberPW"));
    }
    setTheLocalAreaCode();

    // "Fenlow" switches the logo to 196 × 392/9 ≈ 43.6 points and "Brisalt" hides it. Any other
    // company keeps the default size and image. The header still holds the logo, so the lock
    // succeeds.
    auto company = LH::infoString("Company");
    auto logo = logoView.lock();
    if (company == "Fenlow") {
        logo->setImage(platform::Image::imageNamed("LOGO-1"));
        logoHeight = 392.0 / 9;
        logoWidth = 196.0;
    } else if (company == "Brisalt") {
        logo->setHidden(true);
    }
    double headerWidth = platform::Screen::mainScreen().bounds().width();
    // The logo is centred across the screen with its bottom logoBottom above the header's bottom:
    // a 196-point logo on a 375-point screen sits at x 89.5.
    logo->setFrame(
        {(headerWidth - logoWidth) / 2, header->bounds().height() - logoBottom - logoHeight, logoWidth, logoHeight});
}

void LHLoginViewController::viewWillAppear(bool) {
    auto version = LH::infoString("CFBundleShortVersionString").value_or("");
    if (auto label = banben.lock()) label->setText(platform::LocalizedString("Version") + "：" + version);
    view()->setBackgroundColor(platform::Color::whiteColor());
    // The bar is hidden only while this screen is shown; viewWillDisappear shows it again.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
    if (auto remember = rememberPWBtn.lock()) {
        remember->setHidden(true);
        remember->setUserInteractionEnabled(false);
    }
}

void LHLoginViewController::viewWillDisappear(bool) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
}

long LHLoginViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>&, long) {
    return 2;
}

std::shared_ptr<platform::TableViewCell> LHLoginViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) {
    // Only a new cell gets this screen as its field's delegate, and a reused cell already has it.
    auto cell = std::dynamic_pointer_cast<LHLoginCell>(table->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = std::make_shared<LHLoginCell>(platform::TableViewCellStyle::Value1, kCellIdentifier);
        cell->textField.lock()->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self()));
    }
    auto field = cell->textField.lock();
    // The saved account is loaded again for each row. Setting nullopt when nothing is saved clears
    // text left by a reused cell.
    auto saved = VLAccount::loadAccount();
    if (indexPath.row == 0) {
        cell->imageView()->setImage(platform::Image::imageNamed("APP-01_02"));
        field->setPlaceholder(platform::LocalizedString("please_enter_phone_number"));
        field->setKeyboardType(platform::KeyboardType::NumberPad);
        field->setReturnKeyType(platform::ReturnKeyType::Next);
        field->setSecureTextEntry(false);
        userNameField = field;
        field->setText(saved ? saved->account : std::nullopt);
    } else {
        cell->imageView()->setImage(platform::Image::imageNamed("APP-01_03"));
        field->setPlaceholder(platform::LocalizedString("password_is_null"));
        field->setKeyboardType(platform::KeyboardType::Default);
        field->setSecureTextEntry(true);
        passwordField = field;
        field->setText(saved ? saved->password : std::nullopt);
    }
    return cell;
}

void LHLoginViewController::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<platform::TableView>& table,
                                                             const platform::IndexPath& indexPath) {
    table->deselectRowAtIndexPath(indexPath, true);
    // Only the phone row opens the area chooser, which gets this screen.
    if (indexPath.row != 0) return;
    SectionsViewController::chooseAreaFor(self());
}

bool LHLoginViewController::textFieldShouldChangeCharactersInRange(const std::shared_ptr<platform::TextField>&,
                                                                   platform::TextRange,
                                                                   const std::string& replacement) {
    // Return never inserts a newline. It focuses the first empty field, or starts login once both
    // fields are filled.
    if (replacement != "\n") return true;
    auto user = userNameField.lock(), pass = passwordField.lock();
    if (user && !filled(user->text())) {
        user->becomeFirstResponder();
    } else if (pass && !filled(pass->text())) {
        pass->becomeFirstResponder();
    } else {
        login();
    }
    return false;
}

void LHLoginViewController::login() {
    view()->endEditing(true);
    std::string phone = LH::text(userNameField), password = LH::text(passwordField);
    // An empty phone field shows an error without moving focus; an empty password also focuses its
    // field.
    if (phone.empty()) {
        MJ::showError(platform::LocalizedString("username_is_null"));
        return;
    }
    if (password.empty()) {
        MJ::showError(platform::LocalizedString("password_can_not_be_empty"));
        if (auto pass = passwordField.lock()) pass->becomeFirstResponder();
        return;
    }
    // The message stays up until one of the request's callbacks hides it.
    auto hud = MJ::showMessage(platform::LocalizedString("login_logining"));

    auto& defaults = platform::UserDefaults::standard();
    defaults.setString("userID", phone);
    // With no area code or country, JSON null is stored.
    defaults.setObject("areaCode", areaCode ? nlohmann::json(*areaCode) : nlohmann::json());
    defaults.setObject("countryName", countryName ? nlohmann::json(*countryName) : nlohmann::json());
    // The password stays out of the defaults (a plain file); the saved sign-in keeps it
    // encrypted. The key is still written, empty, for what looks for it.
    defaults.setString("password", "");
    // The area code is read back, so the field holds exactly what the defaults now contain.
    areaCode = defaults.stringForKey("areaCode");
    platform::Log::write("login: signing in as " + phone);

    auto screen = self();
    // Both the request and the saved account use kLoginAreaCode, not the chosen areaCode.
    VLAPI::userLoginWithAccount(
        phone, password, kLoginAreaCode,
        [screen, hud, phone, password] {
            VLAccount::saveAccount(phone, password, kLoginAreaCode);
            VLMqtt::connect();
            LHTool::rememberHomeNetwork();
            if (auto nav = screen->navigationController())
                nav->pushViewController(std::make_shared<LHDeviceListVC>(), true);
            if (hud) hud->hide(true);
        },
        [hud](const platform::Error& error) {
            if (hud) hud->hide(true);
            platform::Log::write("login: sign-in failed, code " + std::to_string(error.code) + " (" + error.domain +
                                 ")");
            // A wrong password and an unknown mobile number both show one message, so the two
            // cases cannot be told apart; every other code is described by LHErrorText.
            if (error.code == VLResultCode::WrongPassword || error.code == VLResultCode::MobileUnknown) {
                MJ::showError(platform::LocalizedString("Password error"));
            } else {
                MJ::showError(LHErrorText::describe(error));
            }
        });
}

void LHLoginViewController::openRegisterScene(bool isRegister) {
    auto storyboard = platform::Storyboard::storyboardWithName("Login");
    // A missing storyboard, or a scene that is not an LHRegisterVC, ends this silently.
    if (!storyboard) return;
    auto scene =
        std::dynamic_pointer_cast<LHRegisterVC>(storyboard->instantiateViewControllerWithIdentifier("registerVC"));
    if (!scene) return;
    scene->isRegister = isRegister;
    std::weak_ptr<LHLoginViewController> weak = self();
    // The callbacks capture this screen weakly and do nothing once it is gone.
    scene->registSuccess = [weak](const std::string& phone) {
        auto s = weak.lock();
        if (auto user = s ? s->userNameField.lock() : nullptr) user->setText(phone);
    };
    scene->ForgetBlock = [weak](const std::string& phone, const std::string& password) {
        auto s = weak.lock();
        if (!s) return;
        if (auto user = s->userNameField.lock()) user->setText(phone);
        if (auto pass = s->passwordField.lock()) pass->setText(password);
    };
    // The scene starts with whatever phone is typed now, possibly empty.
    scene->userName = LH::text(userNameField);
    if (auto nav = navigationController()) nav->pushViewController(scene, true);
}

void LHLoginViewController::regist() { openRegisterScene(true); }

void LHLoginViewController::forgetPW() { openRegisterScene(false); }

void LHLoginViewController::rememberPW() {
    auto remember = rememberPWBtn.lock();
    if (!remember) return;
    remember->setSelected(!remember->isSelected());
    // The new selection is saved at once, so viewDidLoad restores it next time.
    platform::UserDefaults::standard().setBool("isRememberPW", remember->isSelected());
}

void LHLoginViewController::dismissKeyBoard() { view()->endEditing(true); }

void LHLoginViewController::setTheLocalAreaCode() {
    auto& defaults = platform::UserDefaults::standard();
    areaCode = defaults.stringForKey("areaCode");
    countryName = defaults.stringForKey("countryName");
    // Stored values are kept only when both are non-empty; if either is missing, both are replaced
    // from LHAreaCode::localArea.
    if (filled(areaCode) && filled(countryName)) return;
    auto local = LHAreaCode::localArea();
    areaCode = local.areaCode;
    countryName = local.countryName;
}

// Only the user name goes to the log: a password never does.
void LHLoginViewController::myDelegateWith(const std::string& userName, const std::string&) {
    // The second argument is ignored, and the line written is the name followed by a comma, for
    // example "alice,".
    platform::Log::write(userName + ",");
}
