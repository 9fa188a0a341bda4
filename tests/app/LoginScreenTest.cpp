// The sign-in screen against a loopback cloud: success (saved sign-in, push channel started, home
// network remembered, device list opened), each failure it tells apart, the checks before any
// request, the return key, the country and the local dial code.
#include <gtest/gtest.h>

#include "app/Classes/DeviceList/LHDeviceListVC.h"
#include "app/Classes/Login/LHLoginViewController.h"
#include "app/Classes/Login/LHRegisterVC.h"
#include "app/Classes/Login/countryCode/SectionsViewController.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "sdk/Account/VLAccount.h"
#include "sdk/Tool/NSString+VLCategory.h"
#include "sdk/Tool/VLDatabase.h"
#include "tests/app/AppScreenTest.h"
#include "tests/support/SilentPeer.h"

namespace {

// The account every test signs in with; the checks look for this exact text in the sign-in form,
// the saved account, the "userID" default and the captured log.
constexpr const char* kPhone = "13800138000";
// The typed password; the checks search the raw defaults file and the joined log for this exact
// text, so finding it anywhere there fails the test.
constexpr const char* kPassword = "Secret123";

// Helpers for reaching the sign-in scene, filling its two fields and scripting the cloud's sign-in
// reply; `navigation` holds the scene's navigation controller so tests can read its stack and
// whether its bar is hidden.
class LoginScreenTest : public apptest::AppScreenTest {
protected:
    // Each call loads the "loginVC" scene afresh and replaces `navigation`, so after a second call
    // the checks read the second scene; the cast yields null if the root is some other controller.
    std::shared_ptr<LHLoginViewController> showLogin() {
        navigation = showScene("loginVC");
        return std::dynamic_pointer_cast<LHLoginViewController>(navigation->viewControllers().front());
    }
    void fillIn(const std::shared_ptr<LHLoginViewController>& login, const std::string& phone,
                const std::string& password) {
        // An empty string skips the field rather than typing nothing into it, which is how the
        // empty-field tests leave one field blank.
        if (!phone.empty()) type(login->userNameField.lock(), phone);
        if (!password.empty()) type(login->passwordField.lock(), password);
    }
    void answerSignIn() {
        // Scripts a successful sign-in: result code "0" with a 32-character token, a 7200 expiry
        // and a user id. Every test that expects the device list to open calls this before tapping
        // "Sign in".
        reply("/user/login", "0", {{"access_token", std::string(32, 'a')}, {"expires_in", "7200"}, {"user_id", "U1"}});
    }
    std::optional<std::string> defaultsText(const std::string& key) {
        // nullopt means the key was never written, which lets the empty-field tests prove that the
        // check ran before anything was stored.
        return platform::UserDefaults::standard().stringForKey(key);
    }
    std::shared_ptr<LHNavigationController> navigation;
};

TEST_F(LoginScreenTest, SuccessSavesTheSignInRemembersTheHomeNetworkAndOpensTheDeviceList) {
    answerSignIn();
    // Set before the screen loads; with it on, the saved account is expected to keep the plain
    // password in the account store while the defaults file never holds it.
    platform::UserDefaults::standard().setBool("isRememberPW", true);
    auto login = showLogin();
    fillIn(login, kPhone, kPassword);
    // Capture starts just before the tap, so the log checks below see only what signing in wrote.
    testsupport::LogCapture log;
    ASSERT_TRUE(tapText("Sign in"));
    EXPECT_EQ(hudMessage(), "Signing in…");
    ASSERT_TRUE(waitForRequests("/user/login"));
    // Two controllers on the stack means the sign-in screen with the device list pushed on top of
    // it.
    ASSERT_TRUE(pumpUntil([&] { return navigationStack().size() == 2; }));

    auto request = requests("/user/login").at(0);
    EXPECT_EQ(request.form.at("account"), kPhone);
    // The form carries the MD5 digest of the password, never the typed text; the area code is "86"
    // because no country was picked.
    EXPECT_EQ(request.form.at("password"), VLCategory::MD5(kPassword));
    EXPECT_EQ(request.form.at("area_code"), "86");
    auto saved = VLAccount::loadAccount();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->account, kPhone);
    EXPECT_EQ(saved->password, kPassword);
    EXPECT_EQ(saved->areaCode, "86");
    // The network the phone is on at sign-in becomes the remembered home network.
    EXPECT_EQ(VLDatabase::getDefaultSSID(), kHomeNetwork);
    EXPECT_TRUE(std::dynamic_pointer_cast<LHDeviceListVC>(navigationStack().at(1)));
    EXPECT_TRUE(showsText("My devices"));
    EXPECT_NE(hudMessage(), "Signing in…");
    EXPECT_FALSE(navigation->isNavigationBarHidden());

    EXPECT_EQ(defaultsText("userID"), kPhone);
    // The plain password never reaches the defaults file or the log; the user name may be logged.
    EXPECT_EQ(defaultsText("password"), "");
    // Reads the file straight from disk, so the password would be caught under any key and not
    // only "password"; a missing file reads as empty and passes.
    auto defaultsFile = platform::Files::read(platform::UserDefaults::standard().path()).value_or("");
    EXPECT_EQ(defaultsFile.find(kPassword), std::string::npos);
    EXPECT_TRUE(log.contains(kPhone));
    EXPECT_EQ(log.joined().find(kPassword), std::string::npos);
}

TEST_F(LoginScreenTest, SigningInOffWifiKeepsTheRememberedHomeNetwork) {
    answerSignIn();
    VLDatabase::setDefaultSSID("OldHome");
    // No network name at all: the remembered home network must stay as it was, not be cleared or
    // replaced.
    wifi->setSSID(std::nullopt);
    auto login = showLogin();
    fillIn(login, kPhone, kPassword);
    ASSERT_TRUE(tapText("Sign in"));
    ASSERT_TRUE(pumpUntil([&] { return navigationStack().size() == 2; }));
    EXPECT_EQ(VLDatabase::getDefaultSSID(), "OldHome");
}

// The device's own access point is never the home network: setup would send the device a network
// it can never join.
TEST_F(LoginScreenTest, SigningInOnADevicesAccessPointKeepsTheRememberedHomeNetwork) {
    answerSignIn();
    VLDatabase::setDefaultSSID("OldHome");
    // A name of the device-access-point kind; the previous home network must survive it.
    wifi->setSSID(std::string("TOLVANE_B2"));
    auto login = showLogin();
    fillIn(login, kPhone, kPassword);
    ASSERT_TRUE(tapText("Sign in"));
    ASSERT_TRUE(pumpUntil([&] { return navigationStack().size() == 2; }));
    EXPECT_EQ(VLDatabase::getDefaultSSID(), "OldHome");
}

// One row of the parameterised failure test: `name` labels the row in listings, `code` chooses how
// the failure is produced, and `message` is the HUD text expected once the wait ends.
struct FailureCase {
    const char* name;
    long long code;  // -1009: no network at all; -1004: the cloud's port closed; -1001: a silent cloud
    std::optional<std::string> message;
};

// Names the case in test listings.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Inherits the sign-in helpers together with GetParam() for the current FailureCase.
class LoginFailureTest : public LoginScreenTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoginFailureTest, FailureHidesTheWaitAndSaysWhatFailed) {
    const auto& c = GetParam();
    testsupport::SilentPeer silent;
    testsupport::ClosedPort closed;
    // -1009 and -1004 both aim at a closed port; only -1009 also reports the network as
    // unreachable, and that is what makes the screen tell the two apart.
    if (c.code == -1009 || c.code == -1004) {
        if (c.code == -1009) {
            reachability->set(platform::ReachabilityStatus::NotReachable, platform::DataNetworkType::None);
        }
        ::setenv("VELMORA_API_HOST_TEST", closed.host().c_str(), 1);
    } else if (c.code == -1001) {
        ::setenv("VELMORA_API_HOST_TEST", ("127.0.0.1:" + std::to_string(silent.port())).c_str(), 1);
        ::setenv("VELMORA_REQUEST_TIMEOUT", "1", 1);
    } else {
        // Any other code is the cloud's own refusal; for example 20007 answered here is expected
        // to show "Wrong mobile number or password".
        reply("/user/login", std::to_string(c.code));
    }
    auto login = showLogin();
    fillIn(login, kPhone, kPassword);
    ASSERT_TRUE(tapText("Sign in"));
    // Waits for the HUD to move off the waiting text, then the check below reads whatever replaced
    // it.
    ASSERT_TRUE(pumpUntil([&] { return hudMessage() != "Signing in…"; }));
    EXPECT_EQ(hudMessage(), c.message);
    EXPECT_EQ(navigationStack().size(), 1u);
    EXPECT_EQ(login->userNameField.lock()->text(), kPhone);
    // "userID" is written even though the sign-in failed, while no account is saved: the number is
    // stored before the request is made.
    EXPECT_EQ(defaultsText("userID"), kPhone);
    EXPECT_FALSE(VLAccount::loadAccount());
    ::unsetenv("VELMORA_REQUEST_TIMEOUT");
}

// Every failure says something a person understands: which part failed, and the cloud's code when
// the cloud refused.
INSTANTIATE_TEST_SUITE_P(
    Codes, LoginFailureTest,
    ::testing::Values(FailureCase{"Offline", -1009, "The Internet connection appears to be offline"},
                      FailureCase{"CloudUnreachable", -1004,
                                  "Cannot reach the server. Check the network and try again"},
                      FailureCase{"CloudSilent", -1001, "The server did not answer in time. Please try again"},
                      FailureCase{"WrongPassword", 20007, "Wrong mobile number or password"},
                      FailureCase{"NoSuchUser", 20014, "Wrong mobile number or password"},
                      FailureCase{"MissingValue", 40001, "Some required information is missing"},
                      FailureCase{"Other", 20001, "The server could not do this (code 20001)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginScreenTest, EmptyPhoneIsRefusedBeforeAnythingIsWritten) {
    auto login = showLogin();
    fillIn(login, "", kPassword);
    ASSERT_TRUE(tapText("Sign in"));
    // The HUD message is checked straight after the tap, without pumping the loop.
    EXPECT_EQ(hudMessage(), "Please enter your mobile number");
    EXPECT_EQ(defaultsText("userID"), std::nullopt);
    // Gives an asynchronous request time to reach the loopback cloud, so finding none afterwards
    // shows that none was sent.
    platform::RunLoop::runFor(0.2);
    EXPECT_TRUE(requests("/user/login").empty());
}

TEST_F(LoginScreenTest, EmptyPasswordIsRefusedAndItsFieldFocused) {
    auto login = showLogin();
    fillIn(login, kPhone, "");
    ASSERT_TRUE(tapText("Sign in"));
    EXPECT_EQ(hudMessage(), "Please enter your password");
    // On an empty password, focus moves into the password field.
    EXPECT_TRUE(login->passwordField.lock()->isEditing());
    EXPECT_EQ(defaultsText("userID"), std::nullopt);
}

TEST_F(LoginScreenTest, ReturnKeyMovesToTheEmptyFieldOrSignsIn) {
    answerSignIn();
    auto login = showLogin();
    auto phone = login->userNameField.lock(), password = login->passwordField.lock();
    type(phone, kPhone);
    // Return with the password still empty moves focus to the password field.
    pressReturn(phone);
    EXPECT_TRUE(password->isEditing());
    EXPECT_EQ(phone->text(), kPhone) << "the return key adds nothing to the text";
    type(password, kPassword);
    ASSERT_TRUE(tap(phone));
    // Once both fields are filled, return pressed in the phone field signs in; the tap first puts
    // focus back into that field.
    pressReturn(phone);
    EXPECT_EQ(hudMessage(), "Signing in…");
    ASSERT_TRUE(pumpUntil([&] { return navigationStack().size() == 2; }));
}

TEST_F(LoginScreenTest, ChosenCountryReachesTheDefaultsButNotTheRequest) {
    answerSignIn();
    auto login = showLogin();
    // Row (0,0) of the front table opens the country picker; after the search, row (0,0) of the
    // filtered list picks the country, and the picker dismisses itself.
    ASSERT_TRUE(tapRow(frontTable(), {0, 0}));
    auto picker = std::dynamic_pointer_cast<SectionsViewController>(navigationStack().at(0));
    ASSERT_TRUE(picker);
    type(picker->search.lock(), "Japan");
    ASSERT_TRUE(tapRow(frontTable(), {0, 0}));
    EXPECT_FALSE(login->presentedViewController());
    EXPECT_EQ(login->areaCode, "81");
    EXPECT_EQ(login->countryName, "Japan");

    fillIn(login, kPhone, kPassword);
    ASSERT_TRUE(tapText("Sign in"));
    ASSERT_TRUE(pumpUntil([&] { return navigationStack().size() == 2; }));
    // The chosen country changes only what the screen and the defaults hold: the request and the
    // saved account still carry "86".
    EXPECT_EQ(requests("/user/login").at(0).form.at("area_code"), "86");
    EXPECT_EQ(VLAccount::loadAccount()->areaCode, "86");
    EXPECT_EQ(defaultsText("areaCode"), "81");
    EXPECT_EQ(defaultsText("countryName"), "Japan");
}

TEST_F(LoginScreenTest, ChoosingACountryRefillsTheFieldsFromTheSavedSignIn) {
    VLAccount::saveAccount(std::string("13900000000"), std::string("Saved1"), std::string("86"));
    auto login = showLogin();
    EXPECT_EQ(login->userNameField.lock()->text(), "13900000000");
    login->userNameField.lock()->setText("typed");
    // Opening the picker and taking its first row again rewrites both fields from the saved
    // sign-in, discarding the text typed a line earlier.
    ASSERT_TRUE(tapRow(frontTable(), {0, 0}));
    ASSERT_TRUE(tapRow(frontTable(), {0, 0}));
    EXPECT_EQ(login->userNameField.lock()->text(), "13900000000");
    EXPECT_EQ(login->passwordField.lock()->text(), "Saved1");
}

TEST_F(LoginScreenTest, LocalDialCodeComesFromTheDefaultsElseTheRegion) {
    // Region IL gives both a dial code and a name; region XK gives a name but no dial code. Once
    // the defaults hold both values, they win over the region.
    platform::Locale::setCurrentRegion("IL");
    auto first = showLogin();
    EXPECT_EQ(first->areaCode, "972");
    EXPECT_EQ(first->countryName, "Israel");

    platform::Locale::setCurrentRegion("XK");
    auto missing = std::make_shared<LHLoginViewController>();
    // Calling view() loads the screen, which is where the dial code and country name are filled
    // in.
    missing->view();
    EXPECT_EQ(missing->areaCode, std::nullopt);
    EXPECT_EQ(missing->countryName, "Kosovo");

    platform::UserDefaults::standard().setString("areaCode", "44");
    platform::UserDefaults::standard().setString("countryName", "United Kingdom");
    auto saved = std::make_shared<LHLoginViewController>();
    saved->view();
    EXPECT_EQ(saved->areaCode, "44");
    EXPECT_EQ(saved->countryName, "United Kingdom");
}

TEST_F(LoginScreenTest, ScreenShowsItsTextsAndHidesTheBarAndTheRememberButton) {
    auto login = showLogin();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // The version text is matched exactly, including its full-width colon.
    for (const char* text : {"Sign in", "Register", "Forgot password?", "Version：1.0.3"}) {
        EXPECT_TRUE(showsText(text)) << text;
    }
    EXPECT_FALSE(showsText("Remember password"));
    EXPECT_EQ(login->userNameField.lock()->placeholder(), "Enter your mobile number");
    EXPECT_EQ(login->userNameField.lock()->keyboardType(), platform::KeyboardType::NumberPad);
    EXPECT_TRUE(login->passwordField.lock()->isSecureTextEntry());
    ASSERT_TRUE(login->logoView.lock());
    EXPECT_FALSE(login->logoView.lock()->isHidden());
}

TEST_F(LoginScreenTest, FieldBackgroundsKeepTheirRoundedEndsAtTheRowsWidth) {
    auto login = showLogin();
    auto shot = snapshot();
    // The screen's grey as channel values out of 255; only its red channel is compared below.
    const platform::Color ground(237 / 255.0, 238 / 255.0, 239 / 255.0);
    for (long row : {0, 1}) {
        auto cell = frontTable()->cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell);
        auto at = [&](double dx, double dy) {
            // Maps the cell's origin into window coordinates, the snapshot's space; a point
            // outside the shot reads as black and fails the white checks.
            auto corner = cell->convertPointToView({0, 0}, nullptr);
            return shot->colorAt({corner.x + dx, corner.y + dy}).value_or(platform::Color::blackColor());
        };
        // Inside a corner drawn with the picture's own small radius: white. Stretched across the
        // whole row, the corner would round over a third of the field's width and leave this
        // spot to the screen's grey.
        EXPECT_GT(at(4.5, 4.5).red(), 0.99) << row;
        EXPECT_GT(at(cell->bounds().width() - 4.5, cell->bounds().height() - 4.5).red(), 0.99) << row;
        EXPECT_NEAR(at(0.5, 0.5).red(), ground.red(), 0.01) << row;
    }
}

TEST_F(LoginScreenTest, CompanyChoosesTheLogo) {
    // One Company value picks the "LOGO-1" image at a width of 196 with the height following from
    // it; another Company value hides the logo.
    useInfo({{"Company", "Fenlow"}});
    auto fenlow = showLogin();
    EXPECT_EQ(fenlow->logoView.lock()->image(), platform::Image::imageNamed("LOGO-1"));
    EXPECT_DOUBLE_EQ(fenlow->logoView.lock()->frame().width(), 196.0);
    EXPECT_NEAR(fenlow->logoView.lock()->frame().height(), 43.5556, 1e-3);
    useInfo({{"Company", "Brisalt"}});
    auto brisalt = showLogin();
    EXPECT_TRUE(brisalt->logoView.lock()->isHidden());
}

TEST_F(LoginScreenTest, RegisterAndForgotOpenTheSceneInTheirMode) {
    auto login = showLogin();
    type(login->userNameField.lock(), kPhone);
    ASSERT_TRUE(tapText("Register"));
    auto registration = std::dynamic_pointer_cast<LHRegisterVC>(navigationStack().back());
    ASSERT_TRUE(registration);
    EXPECT_TRUE(registration->isRegister);
    // The number typed on the sign-in screen is carried into the register screen.
    EXPECT_EQ(registration->userName, kPhone);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    // Calls the callback the sign-in screen gave the register screen; it refills both sign-in
    // fields from its arguments.
    registration->ForgetBlock("13700000000", "NewPass1");
    EXPECT_EQ(login->userNameField.lock()->text(), "13700000000");
    EXPECT_EQ(login->passwordField.lock()->text(), "NewPass1");
    registration->back();
    // Going back to the sign-in screen hides the bar that the register screen had shown.
    EXPECT_TRUE(navigation->isNavigationBarHidden());

    ASSERT_TRUE(tapText("Forgot password?"));
    auto reset = std::dynamic_pointer_cast<LHRegisterVC>(navigationStack().back());
    ASSERT_TRUE(reset);
    // The same controller class opens in reset mode, with the title "Reset password".
    EXPECT_FALSE(reset->isRegister);
    EXPECT_TRUE(showsText("Reset password"));
}

TEST_F(LoginScreenTest, RegistrationDelegateLogsTheUserNameOnly) {
    auto login = showLogin();
    testsupport::LogCapture log;
    // The registration delegate is called directly; its log may name the user but must never
    // contain the password.
    login->myDelegateWith(kPhone, kPassword);
    EXPECT_TRUE(log.contains(kPhone));
    EXPECT_EQ(log.joined().find(kPassword), std::string::npos);
}

}  // namespace
