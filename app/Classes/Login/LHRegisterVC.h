/*
 * Declares a table screen that is also the delegate vetting typed characters, with every row
 * kRowHeight tall. Its views are held only through weak pointers, so each use must lock them and
 * may find nothing, while the timers and the user record are owned here. The SMS countdown lives
 * in time_, starting at kCountdownSeconds. registSuccess hands back a phone number and ForgetBlock
 * a user name and password, and either may be left empty.
 */
#pragma once
// Registration of a new phone account, or reset of a forgotten password: country, phone number,
// SMS code with its 60 s countdown, the new password twice and (registration) the agreement.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Error.h"
#include "platform/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TextField.h"

class VLUser;

class LHRegisterVC : public platform::TableViewController, public platform::TextFieldDelegate {
public:
    static constexpr double kRowHeight = 55.0;
    static constexpr int kCountdownSeconds = 60;
    static constexpr long kFieldTag = 99;
    static constexpr long kButtonTag = 98;

    std::weak_ptr<platform::View> footerView;
    std::weak_ptr<platform::Button> agreeBtn, registerBtn, agreementBtn;
    std::weak_ptr<platform::View> agreeView;
    std::weak_ptr<platform::TextField> phoneField, checkField, setpwField, pwagainField;
    // Written by SectionsViewController::chooseAreaFor with the picked country name and a dial
    // code without "+", after which it reloads this screen's table.
    std::optional<std::string> countryName, areaCode;
    std::weak_ptr<platform::Button> checkBtn, showPasswordBtn, showPasswordBtn2;
    bool isChecking = false;
    std::shared_ptr<platform::Timer> timer;
    std::optional<std::string> tickes;
    bool isRegister = true;
    std::function<void(const std::string& phone)> registSuccess;
    std::function<void(const std::string& userName, const std::string& password)> ForgetBlock;
    std::string userName;

    ~LHRegisterVC() override;
    // Made on first use; carries the code and password of the last registration or reset.
    std::shared_ptr<VLUser> registerParam();
    int time() const { return time_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::LightContent; }

    void back();
    void cheak();
    void runTimer();
    void timerReset();
    void regist();
    void pwHide1();
    void pwHide2();
    void agree();
    void agreement();
    bool isPhoneNumber(const std::string& text);
    void setTheLocalAreaCode();
    void pushsecc();

    long tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>&, long section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<platform::TableView>&,
                                                                            const platform::IndexPath&) override;
    // Every row, in any section, gets the same fixed height.
    double tableViewHeightForRowAtIndexPath(const std::shared_ptr<platform::TableView>&,
                                            const platform::IndexPath&) override {
        return kRowHeight;
    }
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<platform::TableView>&,
                                          const platform::IndexPath& indexPath) override;
    bool textFieldShouldChangeCharactersInRange(const std::shared_ptr<platform::TextField>& field, platform::TextRange,
                                                const std::string& replacement) override;

private:
    std::shared_ptr<LHRegisterVC> self();
    void layoutFooter(const std::shared_ptr<platform::View>& footer);
    void setCheckTitle(const std::string& title);
    void stopTimer();
    // Shows the message of the error codes the screen tells apart; any other failure says which part
    // failed (LHErrorText).
    void showCodeError(const platform::Error& error, bool codeRequest);
    void pwHide(const std::weak_ptr<platform::TextField>& field, const std::weak_ptr<platform::Button>& button);
    // Takes a pointer to one of this class's own member functions that take no arguments, paired
    // with a delay in seconds.
    void after(double seconds, void (LHRegisterVC::*action)());

    // The seconds left on the countdown, read through time(); it starts at kCountdownSeconds, that
    // is 60.
    int time_ = kCountdownSeconds;
    std::shared_ptr<VLUser> registerParam_;
    std::shared_ptr<platform::Timer> delayed_;
    std::optional<std::string> lastPassword_;
    std::string lastPhone_;
};
