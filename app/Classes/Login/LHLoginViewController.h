/*
 * Declares the sign-in controller as a table view controller that is also the text-field delegate
 * and a mydeledate, so that a later screen can hand credentials back to it. Its subviews are held
 * only through weak pointers, leaving ownership with the view hierarchy. The chosen country, the
 * dial code and the remember-password flag are kept as plain members.
 */
#pragma once
// The sign-in screen, root of the navigation stack: phone number and password, sign-in through
// the SDK, and the ways to registration, password reset and the country picker.
#include <memory>
#include <optional>
#include <string>

#include "app/Classes/Login/mydeledate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TextField.h"

class LHLoginViewController : public platform::TableViewController,
                              public platform::TextFieldDelegate,
                              public mydeledate {
public:
    // Every row uses this height, because the table's height callback below returns it for every
    // index path.
    static constexpr double kRowHeight = 60.0;
    // The sign-in request and the saved sign-in always carry this area code.
    static constexpr const char* kLoginAreaCode = "86";

    // These are weak because the views belong to the hierarchy they are added to, so each must be
    // locked and checked before use.
    std::weak_ptr<platform::View> headerView, footerView;
    std::weak_ptr<platform::Button> rememberPWBtn, loginBtn, registerBtn, forgetPWBtn;
    std::weak_ptr<platform::TextField> userNameField, passwordField;
    // Either may hold no value, so code that reads them must cope with a missing country or dial
    // code.
    std::optional<std::string> countryName, areaCode;
    std::weak_ptr<platform::Label> banben;
    bool remmberPass = false;
    std::weak_ptr<platform::ImageView> logoView;
    // The logo's size and its distance from the header's bottom.
    double logoWidth = 160, logoHeight = 60, logoBottom = 30;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::LightContent; }

    void login();
    void regist();
    void forgetPW();
    void rememberPW();
    void dismissKeyBoard();
    void setTheLocalAreaCode();

    // Table.
    long tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>&, long section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<platform::TableView>&,
                                                                            const platform::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(const std::shared_ptr<platform::TableView>&,
                                            const platform::IndexPath&) override {
        return kRowHeight;
    }
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<platform::TableView>&,
                                          const platform::IndexPath& indexPath) override;

    // Lets the controller inspect each edit before it is applied to a field.
    bool textFieldShouldChangeCharactersInRange(const std::shared_ptr<platform::TextField>& field, platform::TextRange,
                                                const std::string& replacement) override;

    // LHRegistSuccessVC::time calls this on its delegate, passing the registered phone number and
    // password.
    void myDelegateWith(const std::string& userName, const std::string& password) override;

private:
    // This is built on shared_from_this, so it works only while the controller is owned by a
    // std::shared_ptr.
    std::shared_ptr<LHLoginViewController> self();
    void layoutHeader(const std::shared_ptr<platform::View>& header);
    void layoutFooter(const std::shared_ptr<platform::View>& footer);
    // isRegister chooses between the registration variant and the password-reset variant.
    void openRegisterScene(bool isRegister);
    // action names a member function of this class that the button is wired to.
    std::shared_ptr<platform::Button> makeButton(const platform::Rect& frame, const std::string& titleKey,
                                                 void (LHLoginViewController::*action)());
};
