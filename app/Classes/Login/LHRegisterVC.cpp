/*
 * Drives the screen used both for registering and for resetting a password, chosen by isRegister.
 * It is a five-row table: country, phone number, SMS code, password and confirmation. cheak checks
 * the number, starts a one-second countdown on the code button and requests an SMS ticket. regist
 * validates every field, then sends either the registration call or the password-reset call. On
 * success it reports the account through registSuccess and ForgetBlock, and after a 3 s delay it
 * either pushes LHRegistSuccessVC or goes back. Cells are reused, so each row's text field is
 * re-bound to its weak member every time a cell is configured.
 */
#include "app/Classes/Login/LHRegisterVC.h"

#include <algorithm>
#include <cstdio>

#include "app/Classes/Login/LHAgreementVC.h"
#include "app/Classes/Login/LHRegistSuccessVC.h"
#include "app/Classes/Login/countryCode/LHAreaCode.h"
#include "app/Classes/Login/countryCode/SectionsViewController.h"
#include "app/Classes/Other/LHAction.h"
#include "app/Classes/Other/LHErrorText.h"
#include "app/Classes/Other/MBProgressHUD+MJ.h"
#include "app/Classes/Other/NSString+LH.h"
#include "app/Classes/Other/UIBarButtonItem+LH.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "app/Classes/Other/UITextField+LH.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "sdk/API/VLAPI.h"
#include "sdk/Model/VLResultCode.h"
#include "sdk/Model/VLUser.h"

namespace {

const char* const kCellIdentifier = "registerVC";

// Characters, not bytes: the length checks count what the user typed.
size_t characterCount(const std::string& text) {
    size_t n = 0;
    // This counts every byte that is not a UTF-8 continuation byte (10xxxxxx). For example, "é" is
    // the two bytes C3 A9 and counts as 1.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

std::string seconds(int value) {
    char text[16];
    // For example, 57 gives "57 s".
    std::snprintf(text, sizeof text, "%d s", value);
    return text;
}

// A missing ticket comes as null: it is no ticket, and must not travel as the text "null". A number
// travels as its decimal text, as every number parameter does.
std::optional<std::string> ticketText(const nlohmann::json& ticket) {
    // A string is used as it is, and a number becomes its JSON text, so 1234 gives "1234". Any
    // other JSON kind, such as a boolean or an object, also yields no ticket.
    if (ticket.is_string()) return ticket.get<std::string>();
    if (ticket.is_number()) return ticket.dump();
    return std::nullopt;
}

struct RowLayout {
    const char* labelKey;  // none: no label; "+" shows the dial code
    const char* placeholderKey;
    // The field's width is the table width minus fieldX minus fieldInset. For example, row 1 at a
    // width of 375 gives 375 − 70 − 60 = 245.
    double fieldX, fieldInset;  // the field spans fieldX .. width - fieldInset
    bool secure, numberPad, next;
};

// Row 0 country, 1 phone, 2 SMS code, 3 password, 4 confirmation.
const RowLayout kRows[] = {
    {"country_and_region", nullptr, 140, 40, false, false, false},
    {"+", "please_enter_phone_number", 70, 60, false, true, true},
    {nullptr, "please_enter_validation", 15, 125, false, true, true},
    {"set_password", "please_enter_password", 95, 55, true, false, false},
    {"check_password", "please_confirm_password", 95, 55, true, false, false},
};

}  // namespace

LHRegisterVC::~LHRegisterVC() {
    // Stops both the countdown and any pending delayed action, so neither fires after the
    // controller is gone.
    if (timer) timer->invalidate();
    if (delayed_) delayed_->invalidate();
}

std::shared_ptr<LHRegisterVC> LHRegisterVC::self() {
    // This requires the controller to be owned by a std::shared_ptr, because shared_from_this
    // fails otherwise.
    return std::static_pointer_cast<LHRegisterVC>(shared_from_this());
}

std::shared_ptr<VLUser> LHRegisterVC::registerParam() {
    // Created lazily on first use and then kept, so every caller shares the same VLUser.
    if (!registerParam_) registerParam_ = std::make_shared<VLUser>();
    return registerParam_;
}

void LHRegisterVC::layoutFooter(const std::shared_ptr<platform::View>& footer) {
    double w = platform::Screen::mainScreen().bounds().width();
    auto agreeRow = std::make_shared<platform::View>(platform::Rect{15, 8, w - 30, 30});
    auto agreeButton = std::make_shared<platform::Button>(platform::Rect{0, 0, 150, 30});
    agreeButton->setImage(platform::Image::imageNamed("checkbox"), platform::ControlStateNormal);
    agreeButton->setImage(platform::Image::imageNamed("checkbox_selected"), platform::ControlStateSelected);
    agreeButton->setTitle(platform::LocalizedString("i_agree_the"), platform::ControlStateNormal);
    agreeButton->setTitleColor(LH::colorWithR(90, 90, 90), platform::ControlStateNormal);
    agreeButton->titleLabel()->setFont(platform::Font::systemFontOfSize(13));
    agreeButton->sizeToFit();
    // Sizing to fit measures the image together with the title, and 8 points of slack are then
    // added. The agreement button that follows starts at this button's right edge.
    agreeButton->setFrame({0, 0, agreeButton->frame().width() + 8, 30});
    LH::onTap(agreeButton, self(), &LHRegisterVC::agree);
    auto agreementButton = std::make_shared<platform::Button>(platform::Rect{agreeButton->frame().maxX(), 0, 120, 30});
    agreementButton->setTitle(platform::LocalizedString("user_agreement"), platform::ControlStateNormal);
    agreementButton->setTitleColor(LH::colorWithR(40, 160, 140), platform::ControlStateNormal);
    agreementButton->titleLabel()->setFont(platform::Font::systemFontOfSize(13));
    agreementButton->sizeToFit();
    agreementButton->setFrame({agreeButton->frame().maxX(), 0, agreementButton->frame().width(), 30});
    LH::onTap(agreementButton, self(), &LHRegisterVC::agreement);
    agreeRow->addSubview(agreeButton);
    agreeRow->addSubview(agreementButton);

    auto done = std::make_shared<platform::Button>(platform::Rect{30, 52, w - 60, 46});
    done->setTitle(platform::LocalizedString("complete_registration"), platform::ControlStateNormal);
    done->setTitleColor(platform::Color::whiteColor(), platform::ControlStateNormal);
    done->setBackgroundColor(LH::colorWithR(40, 160, 140));
    done->setCornerRadius(8);
    LH::onTap(done, self(), &LHRegisterVC::regist);

    footer->addSubview(agreeRow);
    footer->addSubview(done);
    agreeView = agreeRow;
    agreeBtn = agreeButton;
    agreementBtn = agreementButton;
    registerBtn = done;
}

void LHRegisterVC::viewDidLoad() {
    std::weak_ptr<LHRegisterVC> weak = self();
    navigationItem()->setLeftBarButtonItem(LH::itemWithIcon(
        "APP-3-1", std::string(), weak,
        [weak] {
            if (auto s = weak.lock()) s->back();
        },
        platform::LocalizedString(isRegister ? "register_title" : "forget")));
    auto table = tableView();
    table->setBackgroundColor(LH::colorWithR(237, 238, 239));
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    auto footer = std::make_shared<platform::View>(platform::Rect{0, 0, 100, 110});
    layoutFooter(footer);
    table->setTableFooterView(footer);
    footerView = footer;
    // The agreement checkbox exists only for registration and stays hidden in password reset.
    if (auto v = agreeView.lock()) v->setHidden(!isRegister);
    setTheLocalAreaCode();
    // This sets the countdown's starting value. cheak shows it first, and runTimer counts it down.
    time_ = kCountdownSeconds;
}

void LHRegisterVC::viewWillAppear(bool) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
}

void LHRegisterVC::viewWillDisappear(bool) {
    view()->endEditing(true);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void LHRegisterVC::viewDidDisappear(bool) {
    // The countdown goes on while the picker or the agreement page covers the screen: stopped there,
    // it left the code button reading "57 s" and deaf to taps. It ends when the screen leaves.
    auto nav = navigationController();
    const auto stack = nav ? nav->viewControllers() : std::vector<std::shared_ptr<platform::ViewController>>{};
    // The timer is stopped only once this controller is no longer on the navigation stack. With no
    // navigation controller the stack is empty, so the timer stops as well.
    if (std::find(stack.begin(), stack.end(), shared_from_this()) == stack.end()) stopTimer();
}

void LHRegisterVC::back() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

long LHRegisterVC::tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>&, long) { return 5; }

std::shared_ptr<platform::TableViewCell> LHRegisterVC::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) {
    double w = view()->bounds().width();
    auto cell = table->dequeueReusableCellWithIdentifier(kCellIdentifier);
    // The field, the button and the separator are built only once per new cell. Everything that
    // differs between rows is reset below, because a reused cell keeps the last row's settings.
    if (!cell) {
        cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Value1, kCellIdentifier);
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(platform::Color::clearColor());
        auto field = std::make_shared<platform::TextField>();
        field->setTag(kFieldTag);
        field->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
        field->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self()));
        field->setReturnKeyType(platform::ReturnKeyType::Done);
        cell->contentView()->addSubview(field);
        auto button = std::make_shared<platform::Button>(platform::Rect{w - 65, 10, 50, 35});
        button->setTag(kButtonTag);
        button->imageView()->setContentMode(platform::ContentMode::ScaleAspectFit);
        button->titleLabel()->setFont(platform::Font::systemFontOfSize(15));
        cell->contentView()->addSubview(button);
        auto line = std::make_shared<platform::View>(platform::Rect{15, 54, w - 30, 1});
        line->setBackgroundColor(LH::colorWithR(186, 186, 186));
        cell->contentView()->addSubview(line);
    }
    auto field = std::dynamic_pointer_cast<platform::TextField>(cell->contentView()->viewWithTag(kFieldTag));
    auto button = std::dynamic_pointer_cast<platform::Button>(cell->contentView()->viewWithTag(kButtonTag));
    long row = indexPath.row;
    // kRows has exactly five entries, which matches the row count returned above, so row must stay
    // within 0 to 4.
    const RowLayout& layout = kRows[row];

    // A reload may hand a row another row's cell: what was typed follows its row.
    std::weak_ptr<platform::TextField>* rowField[] = {nullptr, &phoneField, &checkField, &setpwField, &pwagainField};
    std::optional<std::string> typed;
    if (rowField[row]) {
        // The text is read from the field this row was last bound to, before the field is
        // re-bound, so that typed input survives a reload that swaps cells.
        if (auto before = rowField[row]->lock()) typed = before->text();
    }

    cell->textLabel()->setFont(platform::Font::systemFontOfSize(17));
    if (!layout.labelKey)
        cell->textLabel()->setText(std::nullopt);
    else if (std::string(layout.labelKey) == "+")
        cell->textLabel()->setText("+" + areaCode.value_or(""));
    else
        cell->textLabel()->setText(platform::LocalizedString(layout.labelKey));
    cell->setAccessoryType(row == 0 ? platform::TableViewCellAccessoryType::DisclosureIndicator
                                    : platform::TableViewCellAccessoryType::None);

    field->setFrame({layout.fieldX, 5, w - layout.fieldX - layout.fieldInset, 45});
    field->setPlaceholder(layout.placeholderKey ? std::optional(platform::LocalizedString(layout.placeholderKey))
                                                : std::nullopt);
    field->setKeyboardType(layout.numberPad ? platform::KeyboardType::NumberPad : platform::KeyboardType::Default);
    field->setReturnKeyType(layout.next ? platform::ReturnKeyType::Next : platform::ReturnKeyType::Done);
    field->setSecureTextEntry(layout.secure);
    field->setEnabled(row != 0);
    field->setTextAlignment(row == 0 ? platform::TextAlignment::Center : platform::TextAlignment::Left);
    field->setText(row == 0 ? countryName : typed);
    // Row 0 has no member, so the country field is never stored.
    if (rowField[row]) *rowField[row] = field;

    button->setHidden(row < 2);
    // Old targets are removed before a new handler is added. Otherwise a reused cell would call
    // several handlers, such as both pwHide1 and pwHide2, on one tap.
    button->removeTarget(self(), platform::ControlEventTouchUpInside);
    button->setSelected(false);
    button->setTitle(std::nullopt, platform::ControlStateNormal);
    button->setImage(nullptr, platform::ControlStateNormal);
    button->setImage(nullptr, platform::ControlStateSelected);
    button->setBackgroundImage(nullptr, platform::ControlStateNormal);
    button->setBackgroundImage(nullptr, platform::ControlStateHighlighted);
    auto on = [&](void (LHRegisterVC::*method)()) { LH::onTap(button, self(), method); };
    if (row == 2) {
        button->setFrame({w - 115, 10, 100, 35});
        button->setBackgroundImage(platform::Image::imageNamed("APP-3-4"), platform::ControlStateNormal);
        button->setBackgroundImage(platform::Image::imageNamed("APP-3-5"), platform::ControlStateHighlighted);
        button->setTitleColor(platform::Color::whiteColor(), platform::ControlStateNormal);
        // If the table reloads during a countdown, the button keeps showing the remaining seconds
        // instead of the default prompt.
        button->setTitle(isChecking ? seconds(time_) : platform::LocalizedString("get_validation"),
                         platform::ControlStateNormal);
        on(&LHRegisterVC::cheak);
        checkBtn = button;
    } else if (row >= 3) {
        button->setFrame({w - 65, 10, 50, 35});
        button->setImage(platform::Image::imageNamed("眼睛"), platform::ControlStateNormal);
        button->setImage(platform::Image::imageNamed("绿眼睛"), platform::ControlStateSelected);
        // Row 3 toggles the password field and row 4 toggles the confirmation field. The field is
        // made secure again and the button unselected on every configuration, so the two stay in
        // step.
        on(row == 3 ? &LHRegisterVC::pwHide1 : &LHRegisterVC::pwHide2);
        (row == 3 ? showPasswordBtn : showPasswordBtn2) = button;
    }
    return cell;
}

void LHRegisterVC::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<platform::TableView>& table,
                                                    const platform::IndexPath& indexPath) {
    table->deselectRowAtIndexPath(indexPath, true);
    // Only the country row reacts to a tap and opens the dial-code picker.
    if (indexPath.row != 0) return;
    SectionsViewController::chooseAreaFor(self());
}

bool LHRegisterVC::textFieldShouldChangeCharactersInRange(const std::shared_ptr<platform::TextField>&,
                                                          platform::TextRange, const std::string& replacement) {
    // Only the return key is intercepted. Every other edit is allowed through unchanged.
    if (replacement != "\n") return true;
    for (const auto* field : {&phoneField, &checkField, &setpwField, &pwagainField}) {
        auto f = field->lock();
        // Focus moves to the first empty field in order: phone, code, password, confirmation.
        // regist runs only once all four hold text. Returning false keeps the newline out of the
        // field.
        if (f && LH::text(*field).empty()) {
            f->becomeFirstResponder();
            return false;
        }
    }
    regist();
    return false;
}

void LHRegisterVC::setCheckTitle(const std::string& title) {
    if (auto button = checkBtn.lock()) button->setTitle(title, platform::ControlStateNormal);
}

void LHRegisterVC::stopTimer() {
    if (timer) timer->invalidate();
    timer.reset();
}

bool LHRegisterVC::isPhoneNumber(const std::string& text) {
    // This only checks that the text is non-empty. The format check happens in cheak before it.
    if (!text.empty()) return true;
    MJ::showError(platform::LocalizedString("please_enter_phone_number"));
    return false;
}

void LHRegisterVC::cheak() {
    std::string phone = LH::text(phoneField);
    // The number must have 11 characters and start with "1". For example, "13800000000" passes,
    // while "2380000000" fails on both rules.
    if (!phone.starts_with("1") || characterCount(phone) != 11) {
        MJ::showError(platform::LocalizedString("Mobile is invalid"));
        return;
    }
    // While isChecking is set, a countdown is already running, so a second tap sends no second
    // request.
    if (!isPhoneNumber(phone) || isChecking) return;
    isChecking = true;
    std::weak_ptr<LHRegisterVC> weak = self();
    stopTimer();
    timer = platform::Timer::scheduled(1.0, true, [weak](const std::shared_ptr<platform::Timer>&) {
        if (auto s = weak.lock()) s->runTimer();
    });
    // The countdown starts before the reply arrives. A failure undoes it through timerReset.
    setCheckTitle(seconds(time_));
    VLAPI::commonMessageValidWithMobile(
        phone, isRegister ? 1 : 2, areaCode,
        [weak](const nlohmann::json& ticket) {
            auto s = weak.lock();
            if (!s) return;
            // A later request replaces the ticket, so only the most recent SMS ticket is sent with
            // regist.
            s->tickes = ticketText(ticket);
            MJ::showSuccess(platform::LocalizedString("getValidsuccess"));
        },
        [weak](const platform::Error& error) {
            auto s = weak.lock();
            if (!s) return;
            s->showCodeError(error, true);
            s->timerReset();
        });
}

void LHRegisterVC::runTimer() {
    // This runs once a second. At 1 the value drops to 0, the prompt returns, the start value is
    // restored and the timer is stopped.
    time_ -= 1;
    if (time_ > 0) {
        setCheckTitle(seconds(time_));
        return;
    }
    setCheckTitle(platform::LocalizedString("get_validation"));
    time_ = kCountdownSeconds;
    isChecking = false;
    stopTimer();
}

void LHRegisterVC::timerReset() {
    // Besides ending the countdown, this empties the code field, so a new code must be requested.
    if (auto code = checkField.lock()) code->setText("");
    stopTimer();
    isChecking = false;
    time_ = kCountdownSeconds;
    setCheckTitle(platform::LocalizedString("get_validation"));
}

void LHRegisterVC::showCodeError(const platform::Error& error, bool codeRequest) {
    const char* key = nullptr;
    // codeRequest selects which group of server codes is mapped. Any code not listed falls back to
    // LHErrorText::describe.
    if (codeRequest && error.code == VLResultCode::MobileExists)
        key = "Mobile already exists";
    else if (codeRequest && error.code == VLResultCode::MobileUnknown)
        key = "User not exists";
    else if (codeRequest && error.code == VLResultCode::SmsTooOften)
        key = "interval is too small";
    else if (codeRequest && error.code == VLResultCode::MissingParameter)
        key = "choose_country";  // the number is checked before: what is missing is its dial code
    else if (!codeRequest && error.code == VLResultCode::CodeWrong)
        key = "yanzhengmaerror";
    MJ::showError(key ? platform::LocalizedString(key) : LHErrorText::describe(error));
}

void LHRegisterVC::regist() {
    view()->endEditing(true);
    std::string phone = LH::text(phoneField), code = LH::text(checkField);
    std::string password = LH::text(setpwField), confirmation = LH::text(pwagainField);
    auto fail = [](const char* key) { MJ::showError(platform::LocalizedString(key)); };
    // Checks run in order and stop at the first failure: phone, code, password length,
    // confirmation, a match after trimming, then the ticket.
    if (!isPhoneNumber(phone)) return;
    if (code.empty()) return fail("please_enter_validation");
    // Length is counted in characters, and 6 to 16 is accepted. For example, "abc12" has 5
    // characters and is rejected.
    if (characterCount(password) < 6 || characterCount(password) > 16) {
        return fail("password_length_can_not_be_greater_than_12");
    }
    if (confirmation.empty()) return fail("please_enter_validation");
    if (LH::trimString(password) != LH::trimString(confirmation))
        return fail("enter_the_password_twice_is_not_the_same");
    if (!tickes || tickes->empty()) return fail("please_get_validation");
    registerParam()->user_operationcode = code;
    // The untrimmed confirmation is what gets sent and stored, even though the match above
    // compared trimmed text.
    registerParam()->user_password = confirmation;

    // These are kept so that pushsecc can hand the account to the success screen later.
    lastPhone_ = phone;
    lastPassword_ = confirmation;
    std::weak_ptr<LHRegisterVC> weak = self();
    auto failure = [weak](const platform::Error& error) {
        auto s = weak.lock();
        if (!s) return;
        s->showCodeError(error, false);
        MJ::hideHUD();
    };
    if (isRegister) {
        auto agreed = agreeBtn.lock();
        // A missing or unticked checkbox stops registration here. This happens before timerReset,
        // so the code and the countdown survive.
        if (!agreed || !agreed->isSelected()) return fail("please_read_and_agree");
        VLAPI::userRegisterMobileWithEmail(
            phone, confirmation, 1, tickes, code,
            [weak, phone, confirmation](const nlohmann::json&) {
                auto s = weak.lock();
                if (!s) return;
                MJ::hideHUD();
                platform::UserDefaults::standard().setObject(
                    "areaCode", s->areaCode ? nlohmann::json(*s->areaCode) : nlohmann::json());
                if (s->registSuccess) s->registSuccess(phone);
                if (s->ForgetBlock) s->ForgetBlock(phone, confirmation);
                // Both callbacks fire before the 3 s delay, and pushsecc then runs only if the
                // controller is still alive.
                s->after(3.0, &LHRegisterVC::pushsecc);
            },
            failure);
    } else {
        VLAPI::userForgotPasswordMobilWithPassword(
            confirmation, tickes, code,
            [weak, phone, confirmation] {
                auto s = weak.lock();
                if (!s) return;
                MJ::hideHUD();
                MJ::showSuccess(platform::LocalizedString("find_password_success"));
                // The sign-in screen gets the account whose password was just reset.
                if (s->ForgetBlock) s->ForgetBlock(phone, confirmation);
                // A password reset returns to the previous screen instead of showing the success
                // screen.
                s->after(3.0, &LHRegisterVC::back);
            },
            failure);
    }
    // This runs as soon as the request is sent, not when the reply arrives. It clears the code
    // field and frees the code button straight away.
    timerReset();
}

void LHRegisterVC::after(double seconds, void (LHRegisterVC::*action)()) {
    // Only one delayed action is pending at a time, so a new call cancels the previous one.
    if (delayed_) delayed_->invalidate();
    std::weak_ptr<LHRegisterVC> weak = self();
    delayed_ = platform::Timer::scheduled(seconds, false, [weak, action](const std::shared_ptr<platform::Timer>&) {
        // The member pointer is invoked on the locked controller, so nothing runs if the
        // controller has gone away.
        if (auto s = weak.lock()) ((*s).*action)();
    });
}

void LHRegisterVC::pushsecc() {
    auto success = std::make_shared<LHRegistSuccessVC>();
    success->userName = lastPhone_;
    // The success screen gets an empty password if regist never stored one.
    success->passWord = lastPassword_.value_or("");
    if (auto nav = navigationController()) nav->pushViewController(success, true);
}

void LHRegisterVC::pwHide(const std::weak_ptr<platform::TextField>& field,
                          const std::weak_ptr<platform::Button>& button) {
    auto f = field.lock();
    auto b = button.lock();
    // Secure entry and the button's selected state flip together. A lock failure on either one
    // leaves the other still flipping.
    if (f) f->setSecureTextEntry(!f->isSecureTextEntry());
    if (b) b->setSelected(!b->isSelected());
}

void LHRegisterVC::pwHide1() { pwHide(setpwField, showPasswordBtn); }

void LHRegisterVC::pwHide2() { pwHide(pwagainField, showPasswordBtn2); }

void LHRegisterVC::agree() {
    if (auto b = agreeBtn.lock()) b->setSelected(!b->isSelected());
}

void LHRegisterVC::agreement() {
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<LHAgreementVC>(), true);
}

void LHRegisterVC::setTheLocalAreaCode() {
    auto local = LHAreaCode::localArea();
    // Both values come from LHAreaCode::localArea. The dial code shows in row 1's label, and the
    // country name shows in row 0's field.
    areaCode = local.areaCode;
    countryName = local.countryName;
}
