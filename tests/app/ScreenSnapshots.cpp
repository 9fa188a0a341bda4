// Pictures of the sign-in (with and without a message), registration, agreement and country picker
// screens in English and Chinese, for people to look at. Written to $TOLVANE_SNAPSHOT_DIR, else snapshots/ of the
// source tree, as <screen>-<language>.png. Run by scripts/snapshots; not part of the suite.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/Classes/Login/LHRegisterVC.h"
#include "app/Classes/Login/countryCode/SectionsViewController.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "app/Classes/Other/MBProgressHUD+MJ.h"
#include "platform/Bundle.h"
#include "platform/Locale.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Storyboard.h"
#include "tests/app/AppScreenTest.h"

namespace {

struct Language {
    const char* name;
    const char* tag;
    const char* region;
};

// Names the case in test listings.
void PrintTo(const Language& c, std::ostream* os) { *os << c.name; }

class ScreenSnapshots : public apptest::AppScreenTest, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        AppScreenTest::SetUp();
        platform::Locale::setPreferredLanguages({GetParam().tag});
        platform::Locale::setCurrentRegion(std::string(GetParam().region));
    }
    void write(const std::string& screen) {
        const char* env = std::getenv("TOLVANE_SNAPSHOT_DIR");
        std::string dir = env && *env ? env : testsupport::sourceDir() + "/snapshots";
        std::filesystem::create_directories(dir);
        std::string path = dir + "/" + screen + "-" + GetParam().name + ".png";
        auto shot = platform::Snapshot::ofView(window());
        ASSERT_TRUE(shot && shot->writePNG(path)) << path;
        std::printf("wrote %s\n", path.c_str());
    }
};

TEST_P(ScreenSnapshots, SignIn) {
    showScene("loginVC");
    write("sign-in");
}

TEST_P(ScreenSnapshots, Registration) {
    auto navigation = showScene("loginVC");
    auto registration = std::dynamic_pointer_cast<LHRegisterVC>(
        platform::Storyboard::storyboardWithName("Login")->instantiateViewControllerWithIdentifier("registerVC"));
    navigation->pushViewController(registration, false);
    window()->layoutIfNeeded();
    type(registration->phoneField.lock(), "13800138000");
    registration->view()->endEditing(true);
    write("registration");
}

TEST_P(ScreenSnapshots, CountryPicker) {
    auto root = std::make_shared<platform::ViewController>();
    show(root);
    root->presentViewController(std::make_shared<LHNavigationController>(std::make_shared<SectionsViewController>()),
                                false);
    write("country-picker");
}

// The list pulled down, so that the search bar above its first entry shows.
TEST_P(ScreenSnapshots, CountryPickerSearchBar) {
    auto root = std::make_shared<platform::ViewController>();
    show(root);
    auto picker = std::make_shared<SectionsViewController>();
    root->presentViewController(std::make_shared<LHNavigationController>(picker), false);
    window()->layoutIfNeeded();
    picker->table.lock()->setContentOffset({0, 0});
    write("country-picker-search");
}

TEST_P(ScreenSnapshots, Agreement) {
    auto navigation = showScene("loginVC");
    navigation->pushViewController(
        platform::Storyboard::storyboardWithName("Login")->instantiateViewControllerWithIdentifier("registerVC"),
        false);
    ASSERT_TRUE(tapText(platform::LocalizedString("user_agreement")));
    write("agreement");
}

// What a wrong password shows over the sign-in screen.
TEST_P(ScreenSnapshots, SignInOverlay) {
    showScene("loginVC");
    MJ::showError(platform::LocalizedString("Password error"));
    write("sign-in-wrong-password");
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenSnapshots,
                         ::testing::Values(Language{"en", "en-GB", "GB"}, Language{"zh-Hans", "zh-Hans-CN", "CN"}),
                         [](const auto& info) {
                             return std::string(info.param.name == std::string("en") ? "English" : "Chinese");
                         });

}  // namespace
