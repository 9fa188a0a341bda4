// Registration and password reset against a loopback cloud: the SMS code request and its 60 s
// countdown under the virtual clock, the checks in their order, the agreement, the replies and the
// way back to the sign-in screen.
#include <gtest/gtest.h>

#include "app/Classes/Login/LHAgreementVC.h"
#include "app/Classes/Login/LHLoginViewController.h"
#include "app/Classes/Login/LHRegistSuccessVC.h"
#include "app/Classes/Login/LHRegisterVC.h"
#include "app/Classes/Login/countryCode/SectionsViewController.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "platform/Locale.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/WebView.h"
#include "sdk/Model/VLUser.h"
#include "sdk/Tool/NSString+VLCategory.h"
#include "tests/app/AppScreenTest.h"

namespace {

// An 11-digit number that the screen takes as valid; the invalid-number test varies its length and
// first digit.
constexpr const char* kPhone = "13800138000";

// Keeps the navigation controller and sign-in screen of the latest open(). Tests use them to pop
// back and to read the sign-in fields after registration or reset.
class RegisterScreenTest : public apptest::AppScreenTest {
protected:
    // The sign-in screen with the registration (or reset) screen pushed over it.
    std::shared_ptr<LHRegisterVC> open(bool isRegister) {
        // Each call replaces navigation and login with a freshly shown scene. The sign-in screen
        // is the first controller on the new stack.
        navigation = showScene("loginVC");
        login = std::dynamic_pointer_cast<LHLoginViewController>(navigation->viewControllers().front());
        EXPECT_TRUE(tapText(isRegister ? "Register" : "Forgot password?"));
        // Layout is forced so that the pushed screen's views have frames before tests tap or read
        // them. The cast gives null if the link pushed something else.
        window()->layoutIfNeeded();
        return std::dynamic_pointer_cast<LHRegisterVC>(navigation->topViewController());
    }
    std::string codeTitle(const std::shared_ptr<LHRegisterVC>& screen) {
        // The countdown is read from the code button's title: "Get code" when idle and "N s" while
        // counting.
        return screen->checkBtn.lock()->currentTitle().value_or("");
    }
    void askForCode(const std::shared_ptr<LHRegisterVC>& screen, const std::string& phone = kPhone) {
        type(screen->phoneField.lock(), phone);
        // The tap only starts the request, which reaches the server later, so callers wait for it
        // with waitForRequests.
        ASSERT_TRUE(tap(screen->checkBtn.lock()));
    }
    void fill(const std::shared_ptr<LHRegisterVC>& screen, const std::string& code, const std::string& password,
              const std::string& confirmation) {
        type(screen->checkField.lock(), code);
        type(screen->setpwField.lock(), password);
        type(screen->pwagainField.lock(), confirmation);
    }
    // A code asked for and received, then the form filled.
    void readyToSend(const std::shared_ptr<LHRegisterVC>& screen, const std::string& password = "abc123") {
        // The cloud is scripted to give ticket T-1, and the helper waits until the screen has
        // stored it in tickes.
        reply("/common/message_valid", "0", {{"ticket", "T-1"}});
        askForCode(screen);
        ASSERT_TRUE(waitForRequests("/common/message_valid"));
        ASSERT_EQ(screen->tickes, "T-1");
        // Letting the "sent" message go first keeps it out of later hudMessage checks.
        advance(1.1);  // the "sent" message goes
        fill(screen, "4321", password, password);
    }
    std::shared_ptr<LHNavigationController> navigation;
    std::shared_ptr<LHLoginViewController> login;
};

TEST_F(RegisterScreenTest, ScreenShowsItsRowsInEachMode) {
    auto screen = open(true);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(showsText("Register"));
    EXPECT_TRUE(showsText("Country/Region"));
    // With the harness's region, the country row shows +44, United Kingdom.
    EXPECT_TRUE(showsText("+44"));
    EXPECT_TRUE(showsText("United Kingdom"));
    EXPECT_TRUE(showsText("Get code"));
    EXPECT_TRUE(showsText("User Agreement"));
    // The agreement row shows only in register mode, and time() starts at 60.
    EXPECT_FALSE(screen->agreeView.lock()->isHidden());
    EXPECT_EQ(screen->time(), 60);

    // Popped before the second open(), so that the reset screen is pushed over a fresh sign-in
    // screen.
    navigation->popViewControllerAnimated(false);
    auto reset = open(false);
    EXPECT_TRUE(showsText("Reset password"));
    EXPECT_TRUE(reset->agreeView.lock()->isHidden());
    EXPECT_TRUE(showsText("Done"));
}

TEST_F(RegisterScreenTest, InvalidMobileAsksForNoCode) {
    // Ten digits, a leading 2, and twelve digits: each is refused before any request, and the
    // button stays idle.
    for (const char* phone : {"1380013800", "23800138000", "138001380001"}) {
        auto screen = open(true);
        askForCode(screen, phone);
        EXPECT_EQ(hudMessage(), "Please enter a valid 11-digit mobile number") << phone;
        EXPECT_FALSE(screen->isChecking);
        EXPECT_EQ(codeTitle(screen), "Get code");
        // The message is let go and the screen popped before the next number.
        advance(2.0);
        navigation->popViewControllerAnimated(false);
    }
    // runFor gives any request that was sent time to reach the server before the empty check.
    platform::RunLoop::runFor(0.2);
    EXPECT_TRUE(requests("/common/message_valid").empty());
}

TEST_F(RegisterScreenTest, CodeRequestCountsDownSixtySecondsAndIgnoresASecondTap) {
    reply("/common/message_valid", "0", {{"ticket", "T-1"}});
    auto screen = open(true);
    askForCode(screen);
    // The title turns to 60 s at the tap itself, before any reply.
    EXPECT_EQ(codeTitle(screen), "60 s");
    ASSERT_TRUE(waitForRequests("/common/message_valid"));
    auto request = requests("/common/message_valid").at(0);
    EXPECT_EQ(request.form.at("mobile"), kPhone);
    EXPECT_EQ(request.form.at("type"), "1");
    // area_code carries the dial code without its plus sign; type is 1 for registration.
    EXPECT_EQ(request.form.at("area_code"), "44");
    EXPECT_EQ(screen->tickes, "T-1");
    EXPECT_EQ(hudMessage(), "The verification code has been sent");
    EXPECT_EQ(hudIcon(), "success.png") << "good news shows as such";

    advance(1.0);
    EXPECT_EQ(codeTitle(screen), "59 s");
    // A tap during the countdown must neither restart it nor send. After 58 s more, 1 s is left as
    // if it had never been tapped, and only one request is seen at the end.
    ASSERT_TRUE(tap(screen->checkBtn.lock()));
    advance(58.0);
    EXPECT_EQ(codeTitle(screen), "1 s");
    EXPECT_TRUE(screen->isChecking);
    // At zero the button returns to "Get code", isChecking clears, and time() is back at 60 for
    // the next request.
    advance(1.0);
    EXPECT_EQ(codeTitle(screen), "Get code");
    EXPECT_FALSE(screen->isChecking);
    EXPECT_EQ(screen->time(), 60);
    // After 3 s more the title has not changed, so the timer stopped and does not count below
    // zero.
    advance(3.0);
    EXPECT_EQ(codeTitle(screen), "Get code");
    platform::RunLoop::runFor(0.2);
    EXPECT_EQ(requests("/common/message_valid").size(), 1u);
}

// Reset mode asks for type 2, where registration uses 1.
TEST_F(RegisterScreenTest, ResetAsksForATypeTwoCode) {
    reply("/common/message_valid", "0", {{"ticket", "T-2"}});
    auto screen = open(false);
    askForCode(screen);
    ASSERT_TRUE(waitForRequests("/common/message_valid"));
    EXPECT_EQ(requests("/common/message_valid").at(0).form.at("type"), "2");
}

// One failure code for the scripted cloud and the message expected for it. The message is optional
// so that it compares directly with hudMessage().
struct CodeErrorCase {
    const char* name;
    const char* code;
    std::optional<std::string> message;
};

// Names the case in test listings.
void PrintTo(const CodeErrorCase& c, std::ostream* os) { *os << c.name; }

class CodeErrorTest : public RegisterScreenTest, public ::testing::WithParamInterface<CodeErrorCase> {};

TEST_P(CodeErrorTest, FailedCodeRequestTellsWhyAndResetsTheButton) {
    reply("/common/message_valid", GetParam().code);
    auto screen = open(true);
    // A code is typed first, so the test can check that a failed request clears it.
    type(screen->checkField.lock(), "99");
    askForCode(screen);
    ASSERT_TRUE(waitForRequests("/common/message_valid"));
    EXPECT_EQ(hudMessage(), GetParam().message);
    EXPECT_EQ(hudIcon(), "error.png");
    EXPECT_EQ(codeTitle(screen), "Get code");
    EXPECT_FALSE(screen->isChecking);
    EXPECT_EQ(screen->checkField.lock()->text(), "");
    // tickes being false shows that no ticket was stored, so the user must ask again.
    EXPECT_FALSE(screen->tickes);
}

// The lambda turns each case name into the test's name. The last case, 20001, has no text of its
// own and gets a message naming the code.
INSTANTIATE_TEST_SUITE_P(
    Codes, CodeErrorTest,
    ::testing::Values(CodeErrorCase{"TooSoon", "20016", "Please wait a moment before asking for another code"},
                      CodeErrorCase{"Taken", "20012", "This mobile number is already registered"},
                      CodeErrorCase{"NoUser", "20014", "No account uses this mobile number"},
                      CodeErrorCase{"NoDialCode", "40001", "Choose your country or region first"},
                      CodeErrorCase{"Unlisted", "20001", "The server could not do this (code 20001)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegisterScreenTest, ChecksRunInOrderAndSendNothing) {
    struct Case {
        const char* phone;
        const char* code;
        const char* password;
        const char* confirmation;
        bool ticket;
        const char* message;
    };
    // Each row is built so that a known check fails first. Passwords of 5 and 17 characters fail
    // the 6-to-16 rule. A 16-character password passes that rule and, like the fully filled form,
    // stops at the agreement, which is never tapped here.
    const Case cases[] = {
        {"", "1", "abc123", "abc123", true, "Enter your mobile number"},
        {kPhone, "", "abc123", "abc123", true, "Enter the verification code"},
        {kPhone, "1", "abc12", "abc12", true, "The password must have 6 to 16 characters"},
        {kPhone, "1", "abc123abc123abc12", "abc123abc123abc12", true, "The password must have 6 to 16 characters"},
        {kPhone, "1", "abc123", "", true, "Enter the verification code"},
        {kPhone, "1", "abc123", "abc124", true, "The two passwords do not match"},
        {kPhone, "1", "abc123", "abc123", false, "Please get a verification code first"},
        {kPhone, "1", "abc123abc123abc1", "abc123abc123abc1", true, "Please read and agree to the User Agreement"},
        {kPhone, "1", "abc123", "abc123", true, "Please read and agree to the User Agreement"},
    };
    for (const auto& c : cases) {
        auto screen = open(true);
        // The ticket is set on the screen directly, so rows can reach the later checks without a
        // code request.
        if (c.ticket) screen->tickes = "T-1";
        // Empty strings are skipped instead of typed, leaving those fields untouched.
        if (*c.phone) type(screen->phoneField.lock(), c.phone);
        if (*c.code) type(screen->checkField.lock(), c.code);
        if (*c.password) type(screen->setpwField.lock(), c.password);
        if (*c.confirmation) type(screen->pwagainField.lock(), c.confirmation);
        ASSERT_TRUE(tapText("Done"));
        EXPECT_EQ(hudMessage(), c.message) << c.password << " / " << c.confirmation;
        advance(2.0);
        navigation->popViewControllerAnimated(false);
    }
    platform::RunLoop::runFor(0.2);
    // Nothing reaches the register operation for any row.
    EXPECT_TRUE(requests("/user/register_mobile").empty());
}

TEST_F(RegisterScreenTest, RegistrationSendsTheConfirmationAndReturnsToSignInWithTheNewAccount) {
    reply("/user/register_mobile", "0", {{"user_digit", "1001"}});
    auto screen = open(true);
    // The password with a trailing blank passes against the same text without it; the
    // confirmation is what is sent.
    reply("/common/message_valid", "0", {{"ticket", "T-1"}});
    askForCode(screen);
    ASSERT_TRUE(waitForRequests("/common/message_valid"));
    advance(1.1);
    fill(screen, "4321", "abc123 ", "abc123");
    // The agreement is tapped so that its check passes.
    ASSERT_TRUE(tap(screen->agreeBtn.lock()));
    ASSERT_TRUE(tapText("Done"));
    // Sending ends the countdown and clears the code field right away, before the reply comes.
    EXPECT_EQ(codeTitle(screen), "Get code") << "the countdown ends once the form is sent";
    EXPECT_EQ(screen->checkField.lock()->text(), "");
    ASSERT_TRUE(waitForRequests("/user/register_mobile"));

    auto request = requests("/user/register_mobile").at(0);
    // The mobile number is sent in the field named email.
    EXPECT_EQ(request.form.at("email"), kPhone);
    // The MD5 of "abc123", the confirmation's text.
    EXPECT_EQ(request.form.at("password"), VLCategory::MD5("abc123"));
    EXPECT_EQ(request.form.at("ticket"), "T-1");
    EXPECT_EQ(request.form.at("valid_code"), "4321");
    EXPECT_EQ(request.form.at("type"), "1");
    EXPECT_EQ(screen->registerParam()->user_password, "abc123");
    EXPECT_EQ(screen->registerParam()->user_operationcode, "4321");
    // A successful registration stores the dial code 44 in user defaults; the reset test below
    // expects none.
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("areaCode"), "44");
    // The sign-in screen underneath is filled with the new account's number and password.
    EXPECT_EQ(login->userNameField.lock()->text(), kPhone);
    EXPECT_EQ(login->passwordField.lock()->text(), "abc123");

    // The success screen is pushed between 2.9 s and 3.1 s after the reply; before that the
    // registration screen is still on top.
    advance(2.9);
    EXPECT_EQ(navigation->topViewController(), screen);
    advance(0.2);
    auto success = std::dynamic_pointer_cast<LHRegistSuccessVC>(navigation->topViewController());
    ASSERT_TRUE(success);
    EXPECT_EQ(success->userName, kPhone);
    EXPECT_EQ(success->passWord, "abc123");
    EXPECT_TRUE(showsText("Registration complete"));
    // The success screen hides the navigation bar. About 2 s later the stack is back to the
    // sign-in screen alone.
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    advance(2.1);
    EXPECT_EQ(navigationStack().size(), 1u);
    EXPECT_EQ(navigation->topViewController(), login);
}

TEST_F(RegisterScreenTest, ResetTellsSuccessFillsSignInAndGoesBack) {
    reply("/user/forgotpwd_mobile", "0");
    auto screen = open(false);
    // readyToSend gets a ticket and fills both password fields with xyz789. Reset has no agreement
    // to tap.
    readyToSend(screen, "xyz789");
    ASSERT_TRUE(tapText("Done"));
    ASSERT_TRUE(waitForRequests("/user/forgotpwd_mobile"));
    auto request = requests("/user/forgotpwd_mobile").at(0);
    EXPECT_EQ(request.form.at("password"), VLCategory::MD5("xyz789"));
    EXPECT_EQ(request.form.at("valid_code"), "4321");
    EXPECT_EQ(hudMessage(), "Your password has been reset");
    EXPECT_EQ(hudIcon(), "success.png");
    EXPECT_EQ(login->userNameField.lock()->text(), kPhone) << "the account whose password was reset";
    EXPECT_EQ(login->passwordField.lock()->text(), "xyz789");
    // Unlike registration, a reset stores no areaCode.
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("areaCode"), std::nullopt);
    advance(3.1);
    EXPECT_EQ(navigationStack().size(), 1u);
}

TEST_F(RegisterScreenTest, WrongCodeIsTold) {
    // Code 30072 is expected to give the wrong-code message. The screen stays put even after 5 s,
    // so the user can type the code again.
    reply("/user/forgotpwd_mobile", "30072");
    auto screen = open(false);
    readyToSend(screen);
    ASSERT_TRUE(tapText("Done"));
    ASSERT_TRUE(waitForRequests("/user/forgotpwd_mobile"));
    EXPECT_EQ(hudMessage(), "The verification code is wrong");
    advance(5.0);
    EXPECT_EQ(navigation->topViewController(), screen);
}

// Registration and reset failures the screen has no text of its own for say which part failed.
TEST_F(RegisterScreenTest, OtherFailuresOfRegistrationAndResetSayWhatFailed) {
    // The same unlisted code, 20001, on each operation gives the generic message naming the code,
    // with the error icon.
    for (bool isRegister : {true, false}) {
        std::string path = isRegister ? "/user/register_mobile" : "/user/forgotpwd_mobile";
        reply(path, "20001");
        auto screen = open(isRegister);
        readyToSend(screen);
        if (isRegister) {
            ASSERT_TRUE(tap(screen->agreeBtn.lock()));
        }
        ASSERT_TRUE(tapText("Done"));
        ASSERT_TRUE(waitForRequests(path));
        EXPECT_EQ(hudMessage(), "The server could not do this (code 20001)") << path;
        EXPECT_EQ(hudIcon(), "error.png") << path;
        advance(2.0);
        navigation->popViewControllerAnimated(false);
    }
    // The cloud out of reach.
    ::setenv("VELMORA_API_HOST_TEST", ("127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort())).c_str(), 1);
    auto screen = open(true);
    askForCode(screen);
    // The end of the failed request is seen through isChecking clearing, since the server receives
    // nothing.
    ASSERT_TRUE(pumpUntil([&] { return !screen->isChecking; }));
    EXPECT_EQ(hudMessage(), "Cannot reach the server. Check the network and try again");
}

// A locale with no territory (C.UTF-8) names no country: the screens take the default country, so
// that a code can be asked for at all.
TEST_F(RegisterScreenTest, ALocaleWithoutATerritoryTakesTheDefaultCountry) {
    struct Case {
        std::optional<std::string> setting;
        const char* dialCode;
        const char* country;
    };
    // Without a setting the fallback is China, +86; with the default-region setting at JP it is
    // Japan, +81. The setting is removed after each case so that later ones do not see it.
    const Case cases[] = {{std::nullopt, "86", "China"}, {std::string("JP"), "81", "Japan"}};
    for (const auto& c : cases) {
        if (c.setting) ::setenv("TOLVANE_DEFAULT_REGION", c.setting->c_str(), 1);
        // The region is emptied before each open(), so the default decides the country row.
        platform::Locale::setCurrentRegion(std::string(""));
        // Requests are cleared so that at(0) is this round's request.
        server->clearRequests();
        reply("/common/message_valid", "0", {{"ticket", "T-1"}});
        auto screen = open(true);
        EXPECT_TRUE(showsText(std::string("+") + c.dialCode)) << c.country;
        EXPECT_TRUE(showsText(c.country));
        askForCode(screen);
        ASSERT_TRUE(waitForRequests("/common/message_valid"));
        EXPECT_EQ(requests("/common/message_valid").at(0).form.at("area_code"), c.dialCode);
        EXPECT_EQ(hudMessage(), "The verification code has been sent");
        advance(2.0);
        navigation->popViewControllerAnimated(false);
        ::unsetenv("TOLVANE_DEFAULT_REGION");
    }
}

TEST_F(RegisterScreenTest, AgreementPageShowsTheBundledText) {
    auto screen = open(true);
    ASSERT_TRUE(tapText("User Agreement"));
    auto agreement = std::dynamic_pointer_cast<LHAgreementVC>(navigation->topViewController());
    ASSERT_TRUE(agreement);
    // The agreement screen's view is itself the web view whose text is read.
    auto page = std::dynamic_pointer_cast<platform::WebView>(agreement->view());
    ASSERT_TRUE(page);
    EXPECT_NE(page->text().find("Tolvane User Agreement"), std::string::npos);
    EXPECT_EQ(agreement->title(), "User Agreement");
    EXPECT_TRUE(page->isDescendantOfView(*window()));
    // The close button lies over the page's top right corner and over nothing of its text: no ink
    // beside it and the text below it, at the page's top, scrolled any way, and at its end.
    auto close = std::dynamic_pointer_cast<platform::Button>(page->subviews().back());
    ASSERT_TRUE(close);
    auto scroll = page->scrollView();
    window()->layoutIfNeeded();
    // top and end are the scroll limits. The page must scroll more than 150 points for the offsets
    // below to land at different places.
    double top = scroll->minimumContentOffset().y, end = scroll->maximumContentOffset().y;
    ASSERT_GT(end, top + 150) << "a page longer than the screen";
    for (double offset : {top, top + 13, top + 57, top + 100, end}) {
        SCOPED_TRACE(offset);
        scroll->setContentOffset({0, offset});
        window()->layoutIfNeeded();
        auto shot = snapshot();
        // inked scans a rectangle of the snapshot in 1-point steps and takes any red channel under
        // 0.5 as text ink.
        auto inked = [&](double from, double to, double left, double right) {
            for (double y = from; y < to; y += 1) {
                for (double x = left; x < right; x += 1) {
                    if (auto c = shot->colorAt({x, y}); c && c->red() < 0.5) return true;
                }
            }
            return false;
        };
        double width = page->bounds().width();
        // Left and right of the button, down to its bottom edge, there must be no ink. The 60
        // points under it must show some, so at each offset the text begins below the button.
        EXPECT_FALSE(inked(0, close->frame().maxY(), 0, close->frame().minX())) << "text beside the button";
        EXPECT_FALSE(inked(0, close->frame().maxY(), close->frame().maxX(), width)) << "text beside the button";
        EXPECT_TRUE(inked(close->frame().maxY(), close->frame().maxY() + 60, 0, width)) << "text below it";
    }
}

// What covers the registration screen for a while, and how it goes away again.
struct CoverCase {
    const char* name;
    // Also names the case in test listings.
    bool picker;  // else the agreement page
};

// Names the case in test listings.
void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

// cover() puts the country picker or the agreement page over the registration screen, and
// uncover() returns to it.
class CoveredCountdownTest : public RegisterScreenTest, public ::testing::WithParamInterface<CoverCase> {
protected:
    void cover() {
        if (GetParam().picker) {
            // The picker opens from the first row of the front table. It is looked for at the
            // front of navigationStack(), not as navigation's top.
            ASSERT_TRUE(tapRow(frontTable(), {0, 0}));
            ASSERT_TRUE(std::dynamic_pointer_cast<SectionsViewController>(navigationStack().at(0)));
        } else {
            ASSERT_TRUE(tapText("User Agreement"));
            ASSERT_TRUE(std::dynamic_pointer_cast<LHAgreementVC>(navigation->topViewController()));
        }
    }
    void uncover() {
        if (GetParam().picker) {
            // The picker is left through its own left button.
            std::dynamic_pointer_cast<SectionsViewController>(navigationStack().at(0))->clickLeftButton();
        } else {
            navigation->popViewControllerAnimated(false);
        }
        // drain runs what leaving the picker or page queued, so the screen is back before the
        // checks.
        platform::RunLoop::drain();
    }
};

TEST_P(CoveredCountdownTest, CountdownGoesOnWhileCoveredAndTheButtonWorksAfterIt) {
    reply("/common/message_valid", "0", {{"ticket", "T-1"}});
    auto screen = open(true);
    askForCode(screen);
    ASSERT_TRUE(waitForRequests("/common/message_valid"));
    advance(3.0);
    // After 3 s the title shows 57 s. After 10 s under cover it shows 47 s, so the countdown kept
    // running while hidden.
    EXPECT_EQ(codeTitle(screen), "57 s");
    cover();
    advance(10.0);
    uncover();
    ASSERT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(codeTitle(screen), "47 s");
    EXPECT_TRUE(screen->isChecking);
    // Once the remaining 47 s have passed, the button works again: a tap restarts the count at 60
    // s and sends a second request.
    advance(47.0);
    EXPECT_EQ(codeTitle(screen), "Get code");
    EXPECT_FALSE(screen->isChecking);
    ASSERT_TRUE(tap(screen->checkBtn.lock()));
    EXPECT_EQ(codeTitle(screen), "60 s");
    EXPECT_TRUE(waitForRequests("/common/message_valid", 2));
}

INSTANTIATE_TEST_SUITE_P(Covers, CoveredCountdownTest,
                         ::testing::Values(CoverCase{"CountryPicker", true}, CoverCase{"AgreementPage", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegisterScreenTest, LeavingTheScreenEndsTheCountdown) {
    reply("/common/message_valid", "0", {{"ticket", "T-1"}});
    auto screen = open(true);
    askForCode(screen);
    ASSERT_TRUE(waitForRequests("/common/message_valid"));
    // The test holds the screen, so it stays alive after the pop and its timer can be checked as
    // invalidated.
    ASSERT_TRUE(screen->timer && screen->timer->isValid());
    navigation->popViewControllerAnimated(false);
    EXPECT_FALSE(screen->timer && screen->timer->isValid());
}

// A code reply without a usable ticket leaves the screen without one: nothing is registered with
// the text "null". A number is a ticket, as its decimal text.
struct TicketCase {
    const char* name;
    // The reply's data; nullptr stands for a reply with no data at all.
    nlohmann::json data;
    std::optional<std::string> ticket;
};

// Names the case in test listings.
void PrintTo(const TicketCase& c, std::ostream* os) { *os << c.name; }

class TicketTest : public RegisterScreenTest, public ::testing::WithParamInterface<TicketCase> {};

TEST_P(TicketTest, OnlyATicketTheCloudGaveIsSent) {
    reply("/common/message_valid", "0", GetParam().data);
    reply("/user/register_mobile", "0", {{"user_digit", "1001"}});
    auto screen = open(true);
    askForCode(screen);
    ASSERT_TRUE(waitForRequests("/common/message_valid"));
    // tickes holds the ticket as text, with a number turned into its decimal text, or nothing.
    EXPECT_EQ(screen->tickes, GetParam().ticket);
    advance(1.1);
    fill(screen, "4321", "abc123", "abc123");
    ASSERT_TRUE(tap(screen->agreeBtn.lock()));
    ASSERT_TRUE(tapText("Done"));
    // Without a ticket the form stops at the ticket check, and no register request is sent.
    if (!GetParam().ticket) {
        EXPECT_EQ(hudMessage(), "Please get a verification code first");
        platform::RunLoop::runFor(0.2);
        EXPECT_TRUE(requests("/user/register_mobile").empty());
        return;
    }
    ASSERT_TRUE(waitForRequests("/user/register_mobile"));
    EXPECT_EQ(requests("/user/register_mobile").at(0).form.at("ticket"), *GetParam().ticket);
}

INSTANTIATE_TEST_SUITE_P(Replies, TicketTest,
                         ::testing::Values(TicketCase{"NoData", nullptr, std::nullopt},
                                           TicketCase{"NoTicket", nlohmann::json::object(), std::nullopt},
                                           TicketCase{"NullTicket", {{"ticket", nullptr}}, std::nullopt},
                                           TicketCase{"NumberTicket", {{"ticket", 4711}}, "4711"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegisterScreenTest, EyeButtonsShowAndHideEachPassword) {
    auto screen = open(true);
    auto field = screen->setpwField.lock();
    EXPECT_TRUE(field->isSecureTextEntry());
    // Each eye button shows only its own field: after the first one the confirmation stays hidden.
    ASSERT_TRUE(tap(screen->showPasswordBtn.lock()));
    EXPECT_FALSE(field->isSecureTextEntry());
    EXPECT_TRUE(screen->showPasswordBtn.lock()->isSelected());
    EXPECT_TRUE(screen->pwagainField.lock()->isSecureTextEntry());
    ASSERT_TRUE(tap(screen->showPasswordBtn2.lock()));
    EXPECT_FALSE(screen->pwagainField.lock()->isSecureTextEntry());
}

TEST_F(RegisterScreenTest, ReturnKeyFocusesTheFirstEmptyFieldThenSends) {
    auto screen = open(true);
    auto phone = screen->phoneField.lock();
    type(phone, kPhone);
    // Return moves to the first empty field after the current one: from the phone field to the
    // code field, and from the password to the confirmation.
    pressReturn(phone);
    EXPECT_TRUE(screen->checkField.lock()->isEditing());
    fill(screen, "1", "abc123", "");
    pressReturn(screen->setpwField.lock());
    EXPECT_TRUE(screen->pwagainField.lock()->isEditing());
    type(screen->pwagainField.lock(), "abc123");
    // Return on the last field sends. Here that stops at the ticket check, since no code was asked
    // for.
    pressReturn(screen->pwagainField.lock());
    EXPECT_EQ(hudMessage(), "Please get a verification code first");
}

TEST_F(RegisterScreenTest, CountryChoiceChangesTheDialCodeAndKeepsWhatWasTyped) {
    auto screen = open(true);
    type(screen->phoneField.lock(), kPhone);
    // The country row opens the picker. Searching for japan and tapping the first result sets
    // areaCode to 81 and returns with the typed number intact.
    ASSERT_TRUE(tapRow(frontTable(), {0, 0}));
    auto picker = std::dynamic_pointer_cast<SectionsViewController>(navigationStack().at(0));
    ASSERT_TRUE(picker);
    type(picker->search.lock(), "japan");
    ASSERT_TRUE(tapRow(frontTable(), {0, 0}));
    EXPECT_EQ(screen->areaCode, "81");
    EXPECT_TRUE(showsText("+81"));
    EXPECT_TRUE(showsText("Japan"));
    EXPECT_EQ(screen->phoneField.lock()->text(), kPhone);
}

}  // namespace
